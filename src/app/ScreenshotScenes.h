#pragma once

#include "search/SearchPipeline.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class ContentView;

// The screen states the screenshot tool draws. Each scene brings a fresh screen into its state the way
// a user would, through the screen's own operations and a search over canned supplier answers, so the
// pictures show the real screen and its real decisions.
namespace ScreenshotScenes {

// What the canned suppliers answer to the next search.
enum class Answers { catalog, autoEuroOnly, failure, never };

// Canned supplier calls whose answers the scene picks before each search.
class CannedSuppliers : public QObject {
    Q_OBJECT

public:
    Answers answers = Answers::catalog;

    [[nodiscard]] SupplierSearchCalls calls();

Q_SIGNALS:
    // Never emitted: a search that waits for it stays loading for as long as the picture takes.
    void released();

private:
    QCoro::Task<QList<SupplierOffer>> answer(SupplierKind kind);
};

struct Scene {
    QString name;
    // Brings the screen into the state; returns when the state is reached.
    std::function<QCoro::Task<>(ContentView& view, CannedSuppliers& suppliers)> enter;
};

[[nodiscard]] const QList<Scene>& all();

} // namespace ScreenshotScenes
