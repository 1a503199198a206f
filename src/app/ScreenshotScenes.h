#pragma once

#include "cart/CartFreshnessCheck.h"
#include "search/SearchPipeline.h"
#include "suppliers/CredentialStore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class ContentView;

// The screen states the screenshot tool draws. Each scene brings a fresh screen into its state the way
// a user would, through the screen's own operations and a search over canned supplier answers, so the
// pictures show the real screen and its real decisions.
namespace ScreenshotScenes {

// What the canned suppliers answer to the next search; firstSupplierOnly is the catalog of the table's
// first supplier with the others finding nothing, twoCurrencies the catalog with the second supplier's
// BOSCH offer quoted in euros, portalRefused the catalog with the portal refusing the login,
// firstSupplierInPart the catalog with one of the first supplier's brands refused by its request limit,
// portalLate the catalog with the portal never answering.
enum class Answers {
    catalog,
    firstSupplierOnly,
    failure,
    never,
    twoCurrencies,
    portalRefused,
    firstSupplierInPart,
    portalLate
};

// A credential store in memory that answers after a moment, as the platform's does; it can refuse
// everything, like a machine whose store is locked or missing.
class CannedCredentials : public CredentialStore {
public:
    bool refuse = false;

    QCoro::Task<std::optional<QString>> readString(QString account) override;
    QCoro::Task<void> save(QString value, QString account) override;

private:
    QHash<QString, QString> m_values;
};

// Canned supplier calls whose answers the scene picks before each search, and the credential store of
// the settings sheet.
class CannedSuppliers : public QObject {
    Q_OBJECT

public:
    Answers answers = Answers::catalog;
    // What the freshness check's calls answer: the catalog (the first supplier confirms, the second has a
    // new price, the portal cannot confirm) or never.
    Answers freshness = Answers::catalog;
    CannedCredentials credentials;

    [[nodiscard]] SupplierList calls();
    [[nodiscard]] CartCheckSuppliers freshnessCalls();

Q_SIGNALS:
    // Never emitted: a search that waits for it stays loading for as long as the picture takes.
    void released();

private:
    QCoro::Task<QList<SupplierOffer>> answer(SupplierKind kind);
    // Returns when the freshness answers may come.
    QCoro::Task<> freshnessTurn();
};

struct Scene {
    QString name;
    // Brings the screen into the state; returns when the state is reached.
    std::function<QCoro::Task<>(ContentView& view, CannedSuppliers& suppliers)> enter;
};

[[nodiscard]] const QList<Scene>& all();

} // namespace ScreenshotScenes
