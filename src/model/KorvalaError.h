#pragma once

#include <QString>
#include <exception>

// Base of every error the application reports. description() is the Russian text shown to the user;
// what() carries the same text in UTF-8 for diagnostics.
class KorvalaError : public std::exception {
public:
    explicit KorvalaError(QString description)
        : m_description(std::move(description))
        , m_utf8(m_description.toUtf8())
    {}

    [[nodiscard]] virtual QString description() const { return m_description; }
    [[nodiscard]] const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

// Describes any exception for the user: our own errors by their description, others by what().
[[nodiscard]] inline QString describeError(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const KorvalaError*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

// Describes whatever was thrown, for a failure kept as an exception_ptr; something that is not a
// std::exception at all reads "Неизвестная ошибка.".
[[nodiscard]] inline QString describeFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return describeError(error);
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка.");
    }
}
