#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSettings;

// The last ten distinct articles searched, newest first, kept in the settings store beside the cart
// (and as private as it). Only articles a search accepted are kept, and a stored list is read back
// through the same check, so the key never holds anything but articles. Every change is applied to
// what is stored at that moment, under the store's lock, so the app and the CLI do not undo each other.
class RecentSearches : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList articles READ articles NOTIFY articlesChanged)
    Q_PROPERTY(QString writeError READ writeError NOTIFY writeErrorChanged)

public:
    static constexpr int capacity = 10;

    // The store must outlive this object.
    explicit RecentSearches(QSettings& store, QObject* parent = nullptr);

    [[nodiscard]] QStringList articles() const { return m_articles; }
    // Puts a searched article first, once, as the search sends it (trimmed, upper case).
    void record(const QString& searched);
    Q_INVOKABLE void clear();
    // Reads the list again: another process may have searched.
    Q_INVOKABLE void reload();
    // Why the last change could not be stored; empty after one that was.
    [[nodiscard]] QString writeError() const { return m_writeError; }

    // The list a stored value stands for: the valid distinct articles, at most `capacity`.
    [[nodiscard]] static QStringList fromStored(const QVariant& stored);

Q_SIGNALS:
    void articlesChanged();
    void writeErrorChanged();

private:
    void change(const std::function<QStringList(QStringList)>& edit);
    void setArticles(QStringList articles);
    void setWriteError(const QString& error);

    QSettings& m_store;
    QStringList m_articles;
    QString m_writeError;
};
