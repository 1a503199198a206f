#pragma once

#include "model/TextNormalization.h"

#include <QString>
#include <exception>

// A supplier's own words inside a description (a fault text, a status it reports) are cut to this many
// characters: enough for any message meant for a person, while a whole error page never reaches the screen.
inline constexpr qsizetype supplierTextLimit = 300;
// No description is longer than this, whatever it quotes; longer texts end with "…".
inline constexpr qsizetype descriptionLimit = 500;

// Base of every error the application reports. description() is the Russian text shown to the user, at
// most descriptionLimit characters; what() carries the same text in UTF-8 for diagnostics. detail() is
// what the failing layer said in its own words (Qt's network error, the JSON reader's complaint), often
// English: it goes only under the Russian text where the user opens a supplier's full error, never in
// its place.
class KorvalaError : public std::exception {
public:
    explicit KorvalaError(QString description, QString detail = {})
        : m_description(description.size() <= descriptionLimit
                            ? std::move(description)
                            : TextNormalization::excerpt(description, descriptionLimit))
        , m_detail(detail.size() <= descriptionLimit ? std::move(detail)
                                                     : TextNormalization::excerpt(detail, descriptionLimit))
        , m_utf8(m_description.toUtf8())
    {}

    [[nodiscard]] virtual QString description() const { return m_description; }
    // Empty when the description says all there is.
    [[nodiscard]] virtual QString detail() const { return m_detail; }
    [[nodiscard]] const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QString m_detail;
    QByteArray m_utf8;
};

// Describes any exception for the user: our own errors by their description, others by what(); either
// at most descriptionLimit characters.
[[nodiscard]] inline QString describeError(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const KorvalaError*>(&error)) {
        QString description = own->description();
        return description.size() <= descriptionLimit
                   ? description
                   : TextNormalization::excerpt(description, descriptionLimit);
    }
    const char* what = error.what();
    return TextNormalization::excerpt(
        QString::fromUtf8(what, qsizetype(qstrnlen(what, 4 * descriptionLimit))), descriptionLimit);
}

// The detail line of one of our own errors; empty for anything else.
[[nodiscard]] inline QString failureDetail(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const KorvalaError& error) {
        return error.detail();
    } catch (...) {
        return {};
    }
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
