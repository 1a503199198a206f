#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Values the API sends sometimes as a string, sometimes as a number (or even a boolean). Each reads
// whatever form it can and gives nothing for any other; the record then takes the value as absent. None
// of them is ever asked to read null, an empty text or "null": the record takes those as absent first.

struct FlexibleString {
    QString value;

    // A string as it is (not trimmed); an integral number in plain decimal; another number in its
    // shortest form that reads back as the same double; a boolean as "true" or "false".
    [[nodiscard]] static std::optional<FlexibleString> read(const QJsonValue& json);

    friend bool operator==(const FlexibleString&, const FlexibleString&) = default;
    friend size_t qHash(const FlexibleString& flexible, size_t seed = 0) noexcept
    {
        return qHash(flexible.value, seed);
    }
};

struct FlexibleInt {
    qint64 value = 0;

    // An integral number; another number truncated toward zero; a trimmed string of digits with an
    // optional sign, else read as a double with "," taken as the decimal point and truncated. A value
    // outside 64 bits fails, like a boolean or a non-numeric string.
    [[nodiscard]] static std::optional<FlexibleInt> read(const QJsonValue& json);

    friend bool operator==(const FlexibleInt&, const FlexibleInt&) = default;
    friend size_t qHash(const FlexibleInt& flexible, size_t seed = 0) noexcept
    {
        return qHash(flexible.value, seed);
    }
};

struct FlexibleDouble {
    double value = 0;

    // A number; or a trimmed string in C notation with "," taken as the decimal point. Every comma is
    // taken so, hence "1,234.5" (a thousands separator) does not read.
    [[nodiscard]] static std::optional<FlexibleDouble> read(const QJsonValue& json);

    // The shortest decimal text that reads back as the same double ("12.5", "100").
    [[nodiscard]] QString decimalText() const;

    friend bool operator==(const FlexibleDouble&, const FlexibleDouble&) = default;
    friend size_t qHash(const FlexibleDouble& flexible, size_t seed = 0) noexcept
    {
        return qHash(flexible.value, seed);
    }
};
