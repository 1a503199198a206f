/*
 * Turns the appearance in force into a map from colour name to value. A fixed appearance wins and
 * no portal is made then; otherwise each flip of the portal's flag rebuilds the map, and changed
 * is emitted once both are set.
 */
#include "ScreenAppearance.h"

#include "AppearancePortal.h"

namespace {

std::optional<Appearance> fixedAppearance;

QVariantMap coloursOf(Appearance appearance)
{
    QVariantMap colours;
    for (const Palette::Colour& colour : Palette::colours())
        colours.insert(QString::fromLatin1(colour.name), colour.in(appearance));
    return colours;
}

} // namespace

ScreenAppearance::ScreenAppearance(QObject* parent)
    : QObject(parent)
{
    if (fixedAppearance) {
        m_appearance = *fixedAppearance;
    } else {
        m_portal = new AppearancePortal(QDBusConnection::sessionBus(), this);
        connect(m_portal, &AppearancePortal::darkChanged, this, &ScreenAppearance::update);
    }
    m_colors = coloursOf(m_appearance);
}

void ScreenAppearance::fix(std::optional<Appearance> appearance)
{
    // Read only by the constructor, so it must be called before the object is made; an existing
    // one keeps its appearance.
    fixedAppearance = appearance;
}

bool ScreenAppearance::dark() const
{
    return m_appearance == Appearance::dark;
}

void ScreenAppearance::update()
{
    const Appearance appearance = m_portal->dark() ? Appearance::dark : Appearance::light;
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    m_colors = coloursOf(appearance);
    Q_EMIT changed();
}
