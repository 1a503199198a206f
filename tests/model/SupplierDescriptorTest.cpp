/*
 * Pins the fixed descriptions of the two API suppliers, then checks that equality and hashing of
 * descriptors agree with their contents.
 */
#include "model/SupplierDescriptor.h"

#include "support/TestRegistry.h"

#include <QTest>

class SupplierDescriptorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describesTheTwoApiSuppliers()
    {
        const SupplierDescriptor autoEuro = SupplierDescriptor::autoEuro();
        QCOMPARE(autoEuro.id, QStringLiteral("autoeuro"));
        QCOMPARE(autoEuro.displayName, QStringLiteral("AutoEuro"));
        // The whole capability set is compared as one number, 127, which has the lowest seven bits
        // set; gaining or losing a capability must be reflected here.
        QCOMPARE(autoEuro.capabilities.rawValue, quint64(127));
        QCOMPARE(autoEuro.credentialFields.size(), 1);
        QCOMPARE(autoEuro.credentialFields[0].keychainAccount, QStringLiteral("autoeuro-api-key"));
        QCOMPARE(autoEuro.credentialFields[0].kind, SupplierCredentialField::Kind::secret);
        QVERIFY(!autoEuro.requiresIPWhitelist);

        const SupplierDescriptor autopiter = SupplierDescriptor::autopiter();
        QCOMPARE(autopiter.credentialFields.size(), 2);
        QCOMPARE(autopiter.credentialFields[0].title, QStringLiteral("User ID"));
        QCOMPARE(autopiter.credentialFields[0].kind, SupplierCredentialField::Kind::text);
        QCOMPARE(autopiter.credentialFields[1].title, QStringLiteral("Пароль"));
        QCOMPARE(autopiter.credentialFields[1].keychainAccount, QStringLiteral("autopiter-password"));
        QVERIFY(autopiter.requiresIPWhitelist);

        // The copy differs in this one flag alone, so the inequality below holds only if the
        // comparison includes it.
        SupplierDescriptor whitelisted = autoEuro;
        whitelisted.requiresIPWhitelist = true;
        QVERIFY(whitelisted != autoEuro);
        // Two descriptors built separately but equal must hash alike, or lookups in a QHash or
        // QSet would miss.
        QCOMPARE(qHash(SupplierDescriptor::autoEuro()), qHash(autoEuro));
    }
};

KORVALA_TEST(SupplierDescriptorTest)
#include "SupplierDescriptorTest.moc"
