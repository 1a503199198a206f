#pragma once

#include "ui/KVSortRule.h"
#include "ui/OfferDisplaySnapshot.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// What the user chose to see of the results: the supplier filter and its menu, the refusal-risk filter,
// useful or all offers, and the sort priorities with the header titles that show them.
class ResultFilters : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList suppliers READ supplierChoices CONSTANT)
    Q_PROPERTY(QString selectedSupplier READ selectedSupplier WRITE setSelectedSupplier NOTIFY
                   selectedSupplierChanged)
    Q_PROPERTY(bool supplierMenuPresented READ supplierMenuPresented WRITE setSupplierMenuPresented NOTIFY
                   supplierMenuPresentedChanged)
    Q_PROPERTY(bool hideHighRisk READ hideHighRisk WRITE setHideHighRisk NOTIFY hideHighRiskChanged)
    Q_PROPERTY(double maxRisk READ maxRisk WRITE setMaxRisk NOTIFY maxRiskChanged)
    Q_PROPERTY(
        double riskSliderPosition READ riskSliderPosition WRITE setRiskSliderPosition NOTIFY maxRiskChanged)
    Q_PROPERTY(QString riskThresholdText READ riskThresholdText NOTIFY maxRiskChanged)
    Q_PROPERTY(bool showAllOffers READ showAllOffers WRITE setShowAllOffers NOTIFY showAllOffersChanged)
    Q_PROPERTY(QString allOffersButtonText READ allOffersButtonText NOTIFY showAllOffersChanged)
    Q_PROPERTY(
        QString allOffersButtonAccessibleName READ allOffersButtonAccessibleName NOTIFY showAllOffersChanged)
    Q_PROPERTY(bool hasSortRules READ hasSortRules NOTIFY sortRulesChanged)
    Q_PROPERTY(QString riskSortTitle READ riskSortTitle NOTIFY sortRulesChanged)
    Q_PROPERTY(QStringList portraitTitles READ portraitTitles CONSTANT)
    Q_PROPERTY(QStringList portraitHeader READ portraitHeader NOTIFY sortRulesChanged)
    Q_PROPERTY(QStringList wideTitles READ wideTitles CONSTANT)
    Q_PROPERTY(QStringList wideHeader READ wideHeader NOTIFY sortRulesChanged)

public:
    explicit ResultFilters(QObject* parent = nullptr);

    // Choices of the supplier filter, in menu order.
    [[nodiscard]] static const QStringList& supplierChoices();
    [[nodiscard]] QString selectedSupplier() const { return m_selectedSupplier; }
    void setSelectedSupplier(const QString& supplier);
    [[nodiscard]] bool supplierMenuPresented() const { return m_supplierMenuPresented; }
    void setSupplierMenuPresented(bool presented);
    // An entry of the supplier menu: filters by it and closes the menu.
    Q_INVOKABLE void chooseSupplier(const QString& supplier);

    [[nodiscard]] bool hideHighRisk() const { return m_hideHighRisk; }
    void setHideHighRisk(bool hide);
    Q_INVOKABLE void toggleHideHighRisk() { setHideHighRisk(!hideHighRisk()); }
    [[nodiscard]] double maxRisk() const { return m_maxRisk; }
    void setMaxRisk(double percent);
    // The slider runs the other way from the threshold: its right end is the strictest, 0 %.
    [[nodiscard]] double riskSliderPosition() const { return 100.0 - maxRisk(); }
    void setRiskSliderPosition(double position) { setMaxRisk(100.0 - position); }
    // "≤ 1%": the threshold without its fraction.
    [[nodiscard]] QString riskThresholdText() const;

    [[nodiscard]] bool showAllOffers() const { return m_showAllOffers; }
    void setShowAllOffers(bool showAll);
    Q_INVOKABLE void toggleShowAllOffers() { setShowAllOffers(!showAllOffers()); }
    [[nodiscard]] QString allOffersButtonText() const;
    [[nodiscard]] QString allOffersButtonAccessibleName() const;

    [[nodiscard]] const QList<KVSortRule>& kvSortRules() const { return m_sortRules; }
    [[nodiscard]] bool hasSortRules() const { return !m_sortRules.isEmpty(); }
    void toggleSortRule(KVSortColumn column);
    // A tap on a header title; titles of columns that do not sort change nothing.
    Q_INVOKABLE void toggleSortRuleForTitle(const QString& title);
    Q_INVOKABLE void toggleRiskSortRule() { toggleSortRule(KVSortColumn::risk); }
    Q_INVOKABLE void resetSortRules();
    [[nodiscard]] Q_INVOKABLE QString sortHeaderTitle(const QString& title) const;
    [[nodiscard]] QString riskSortTitle() const { return sortHeaderTitle(QStringLiteral("Риск")); }

    // Header titles of the two table forms as tapped, and as shown with their sort priorities.
    [[nodiscard]] static QStringList portraitTitles();
    [[nodiscard]] QStringList portraitHeader() const;
    [[nodiscard]] static QStringList wideTitles();
    [[nodiscard]] QStringList wideHeader() const;

    // The display inputs for these choices over the given offers.
    [[nodiscard]] ResultsState applyTo(QList<PartOffer> offers) const;

Q_SIGNALS:
    void selectedSupplierChanged();
    void supplierMenuPresentedChanged();
    void hideHighRiskChanged();
    void maxRiskChanged();
    void showAllOffersChanged();
    void sortRulesChanged();
    // A choice that changes which rows are shown, or their order.
    void changed();

private:
    QString m_selectedSupplier = allSuppliersChoice;
    bool m_supplierMenuPresented = false;
    bool m_hideHighRisk = true;
    double m_maxRisk = 1.0; // percent
    bool m_showAllOffers = false;
    QList<KVSortRule> m_sortRules;
};
