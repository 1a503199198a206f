#pragma once

#include "ui/Palette.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <optional>

class AppearancePortal;

// The appearance the screens are drawn in and its colours by name, as Theme reads them. It follows the
// system's preference unless the process fixed one before the first screen (the screenshot tool does).
class ScreenAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY changed)

public:
    explicit ScreenAppearance(QObject* parent = nullptr);

    static void fix(std::optional<Appearance> appearance);

    [[nodiscard]] bool dark() const;
    [[nodiscard]] QVariantMap colors() const { return m_colors; }

Q_SIGNALS:
    void changed();

private:
    void update();

    AppearancePortal* m_portal = nullptr;
    Appearance m_appearance = Appearance::light;
    QVariantMap m_colors;
};
