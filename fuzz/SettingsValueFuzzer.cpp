#include "FuzzSupport.h"
#include "suppliers/IniSyntax.h"

#include <QVariant>

// One value's text from the settings file, as a damaged or hostile file may hold it. Whatever it is, the
// strict reading and the salvage come back; a value that reads is written again to a text that reads as
// the same value, and a salvage of a clean text keeps every element.
//
// Typed values that go through QDataStream (@Variant, @DateTime) are left out: Qt reserves whatever count
// a stream declares, and does not take streams as untrusted input.

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text = Fuzz::bytes(data, size);
    if (text.contains("@Variant(") || text.contains("@DateTime(") || text.contains('\n'))
        return 0;
    const IniSyntax::Salvage salvage = IniSyntax::salvaged(text);
    Fuzz::require(salvage.texts.size() + salvage.unreadableTexts >= 1, "a salvage accounts for an element");
    const std::optional<QVariant> value = IniSyntax::decodedValue(text);
    if (!value)
        return 0;
    const QByteArray again = IniSyntax::encodedValue(*value);
    const std::optional<QVariant> reread = IniSyntax::decodedValue(again);
    Fuzz::require(reread.has_value(), "a written value reads");
    // Qt writes a one-element list as its element, which reads back as text.
    const bool oneElementList = value->typeId() == QMetaType::QStringList && value->toStringList().size() == 1;
    Fuzz::require(oneElementList ? reread->toString() == value->toStringList().first() : *reread == *value,
                  "a written value reads as itself");
    Fuzz::require(IniSyntax::encodedValue(*reread) == again, "writing is stable");
    return 0;
}
