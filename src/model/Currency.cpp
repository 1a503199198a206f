#include "model/Currency.h"

#include <QStringList>

namespace Currency {

QString normalized(const QString& currency)
{
    // Nearly every offer already says "RUB": kept without a copy.
    if (currency == rouble)
        return currency;
    static const QStringList roubleSpellings{
        QStringLiteral("rub"), QStringLiteral("rur"), QStringLiteral("руб."), QStringLiteral("руб"),
        QStringLiteral("р."),  QStringLiteral("₽"),
    };
    return roubleSpellings.contains(currency.trimmed().toLower()) ? QString(rouble) : currency;
}

} // namespace Currency
