/*
 * Keeps the settings sheet's state in m_sections, a list parallel to SupplierTable::all(), and
 * serves it to QML as a list model. Changes to an input, a status line or a saving flag pass
 * through changeInput, setStatus and setSaving, which drop equal values, store the new one and
 * then announce it both as a row change and by a signal of their own. The coroutines
 * refreshStatuses and save move data between these rows and the credential store. Both suspend
 * while the store works, so they check that the object still exists before they write to it again.
 */
#include "ui/settings/SupplierSettings.h"

#include "model/KorvalaError.h"
#include "suppliers/CredentialStore.h"
#include "suppliers/KeychainStore.h"
#include "suppliers/SupplierPreferences.h"

#include <QPointer>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace {

using Field = SupplierCredentialField;

// Gives the text as it would be stored. In a trimmed field an input of blanks alone becomes empty
// and so counts as nothing typed; in other fields blanks at the ends belong to the value.
QString storedForm(const Field& field, const QString& typed)
{
    return field.trimmed ? typed.trimmed() : typed;
}

// The field of this account, with its supplier.
struct FieldPlace {
    SupplierKind kind;
    // Index into the supplier's credentialFields and equally into Section::inputs, which the
    // constructor makes the same length.
    qsizetype field;
};

// Searches the whole table and takes the first field with this account. An unknown account gives
// nullopt, which input() turns into an empty text and setInput() into no action.
std::optional<FieldPlace> placeOf(const QString& account)
{
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        for (qsizetype i = 0; i < supplier.credentialFields.size(); ++i) {
            if (supplier.credentialFields[i].keychainAccount == account)
                return FieldPlace{supplier.kind, i};
        }
    }
    return std::nullopt;
}

// The field the status line speaks of: the supplier's first secret with a name for it.
const Field* statusField(const SupplierTableEntry& supplier)
{
    // The pointer leads into the static table, so callers may keep it across a suspension. Secrets
    // without a status name are passed over; a supplier with none left gets nullptr, and a refresh
    // then leaves its line alone.
    for (const Field& field : supplier.credentialFields) {
        if (field.kind == Field::Kind::secret && !field.statusName.isEmpty())
            return &field;
    }
    return nullptr;
}

} // namespace

SupplierSettings::SupplierSettings(SupplierPreferences& preferences, CredentialStore& store,
                                   CredentialsSaved credentialsSaved, QObject* parent)
    : QAbstractListModel(parent)
    , m_preferences(preferences)
    , m_store(store)
    , m_credentialsSaved(std::move(credentialsSaved))
{
    // One section per table row, in table order, with an empty input for each field. The rest of
    // the class indexes both lists with the same numbers and relies on this.
    for (const SupplierTableEntry& supplier : SupplierTable::all()) {
        Section section;
        section.inputs.resize(supplier.credentialFields.size());
        m_sections.append(section);
    }
    // The switch is not copied into a section: data() asks the preferences each time, so this
    // signal is what makes the view read it again.
    connect(&m_preferences, &SupplierPreferences::enabledChanged, this,
            [this](SupplierKind kind) { rowChanged(kind, {SwitchedOnRole}); });
}

int SupplierSettings::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant SupplierSettings::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes, rows out of range and indexes with a parent, so the at() calls
    // below stay within both lists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SupplierTableEntry& supplier = SupplierTable::all().at(index.row());
    const Section& section = m_sections.at(index.row());
    switch (Role(role)) {
    case SupplierIdRole:
        return supplier.id;
    case HeaderRole:
        return supplier.settings.header;
    case AccentRole:
        return supplier.accentColor;
    case AccentDarkRole:
        return supplier.darkAccentColor;
    case ItalicRole:
        return supplier.italicName;
    case SwitchLabelRole:
        return QStringLiteral("Использовать ") + supplier.settings.accusativeName;
    case SwitchedOnRole:
        return m_preferences.isEnabled(supplier.kind);
    // Built from the static table alone, so it does not change while the sheet lives. What is
    // typed travels in InputsRole, and typing announces just that role.
    case FieldsRole: {
        QVariantList fields;
        for (const Field& field : supplier.credentialFields)
            fields.append(QVariantMap{{QStringLiteral("name"), supplier.id + u'-' + field.id},
                                      {QStringLiteral("title"), field.title},
                                      {QStringLiteral("placeholder"), field.placeholder},
                                      {QStringLiteral("masked"), field.kind == Field::Kind::secret}});
        return fields;
    }
    case InputsRole:
        return section.inputs;
    case SaveTitleRole:
        return QStringLiteral("Сохранить ") + supplier.settings.accusativeName;
    case SavingRole:
        return section.saving;
    case StatusRole:
        return section.status;
    }
    return {};
}

QHash<int, QByteArray> SupplierSettings::roleNames() const
{
    return {
        {SupplierIdRole, "supplierId"},   {HeaderRole, "title"},
        {AccentRole, "accent"}, {AccentDarkRole, "accentDark"},           {ItalicRole, "italic"},
        {SwitchLabelRole, "switchLabel"}, {SwitchedOnRole, "switchedOn"},
        {FieldsRole, "fields"},           {InputsRole, "inputs"},
        {SaveTitleRole, "saveTitle"},     {SavingRole, "saving"},
        {StatusRole, "status"},
    };
}

// Uses the kind's numeric value as the row number, as m_sections is indexed elsewhere too. The
// enum's values must therefore follow the order of the supplier table, starting at 0.
void SupplierSettings::rowChanged(SupplierKind kind, const QList<int>& roles)
{
    const QModelIndex changed = index(int(kind));
    Q_EMIT dataChanged(changed, changed, roles);
}

QString SupplierSettings::storeName()
{
    return KeychainStore::platformStoreName();
}

QString SupplierSettings::deviceStoreName()
{
    return KeychainStore::platformDeviceStoreName();
}

QString SupplierSettings::input(const QString& account) const
{
    const std::optional<FieldPlace> place = placeOf(account);
    return place ? m_sections.at(qsizetype(place->kind)).inputs.at(place->field) : QString();
}

void SupplierSettings::setInput(const QString& account, const QString& text)
{
    if (const std::optional<FieldPlace> place = placeOf(account))
        changeInput(place->kind, place->field, text);
}

void SupplierSettings::setInputAt(int row, int field, const QString& text)
{
    // Row and field come from QML as plain numbers; a pair outside the sheet is ignored.
    if (row >= 0 && row < m_sections.size() && field >= 0 && field < m_sections.at(row).inputs.size())
        changeInput(SupplierTable::all().at(row).kind, field, text);
}

// Expects a valid kind and field, which the callers have checked or taken from the table. An equal
// text ends here without a signal, so a view that writes back the text it has just received starts
// no loop.
void SupplierSettings::changeInput(SupplierKind kind, qsizetype field, const QString& text)
{
    QString& input = m_sections[qsizetype(kind)].inputs[field];
    if (input == text)
        return;
    input = text;
    rowChanged(kind, {InputsRole});
    Q_EMIT inputChanged(SupplierTable::entry(kind).credentialFields.at(field).keychainAccount);
}

QString SupplierSettings::status(SupplierKind kind) const
{
    return m_sections.at(qsizetype(kind)).status;
}

bool SupplierSettings::isSaving(SupplierKind kind) const
{
    return m_sections.at(qsizetype(kind)).saving;
}

void SupplierSettings::setStatus(SupplierKind kind, const QString& text)
{
    QString& status = m_sections[qsizetype(kind)].status;
    if (status == text)
        return;
    status = text;
    rowChanged(kind, {StatusRole});
    Q_EMIT statusChanged(kind);
}

void SupplierSettings::setSaving(SupplierKind kind, bool saving)
{
    bool& flag = m_sections[qsizetype(kind)].saving;
    if (flag == saving)
        return;
    flag = saving;
    rowChanged(kind, {SavingRole});
    // Carries no supplier; listeners ask isSaving() for the one they show.
    Q_EMIT savingChanged();
}

QString SupplierSettings::topNote() const
{
    return QStringLiteral("Пароли и API-ключи хранятся только в ") + deviceStoreName() +
           QStringLiteral(". Сохранённые пароли не показываются повторно.");
}

QString SupplierSettings::bottomNote() const
{
    return QStringLiteral("Пустое поле пароля сохраняет прежний пароль. Очистка ") + storeName() +
           QStringLiteral(" здесь не выполняется.");
}

QString SupplierSettings::saveHint() const
{
    return QStringLiteral("Сохранить введённые данные в ") + deviceStoreName();
}

// Judges by the first words, so the texts written in this class and the savedText of the supplier
// table must keep these beginnings. A saved text that starts in another way would be shown as
// Info.
SupplierSettings::StatusTone SupplierSettings::statusTone(const QString& status)
{
    if (status.startsWith(QStringLiteral("Не удалось")))
        return StatusTone::Failure;
    if (status.startsWith(QStringLiteral("Новый ")) || status.startsWith(QStringLiteral("Изменённые ")))
        return StatusTone::Success;
    return StatusTone::Info;
}

QString SupplierSettings::statusSymbol(const QString& status)
{
    switch (statusTone(status)) {
    case StatusTone::Failure:
        return QStringLiteral("exclamationmark.circle");
    case StatusTone::Success:
        return QStringLiteral("checkmark.circle");
    case StatusTone::Info:
        break;
    }
    return QStringLiteral("info.circle");
}

QCoro::Task<> SupplierSettings::refreshStatuses()
{
    // Becomes null when the object is destroyed during a suspension. The test of self has to come
    // first in the check below, because the generation is a member.
    const QPointer<SupplierSettings> self(this);
    // If the sheet opens twice, the first refresh holds 1 and the second sets the member to 2.
    // When the first one resumes, 2 differs from 1 and it stops without writing.
    const int generation = ++m_refreshGeneration;
    // Each read's result is written only while this object is there and no newer refresh started.
    const auto current = [&] { return self && m_refreshGeneration == generation; };
    const auto stored = [](const std::optional<QString>& value) { return value && !value->isEmpty(); };
    // The table is static: its rows stay valid across every suspension below.
    const QList<SupplierTableEntry>& suppliers = SupplierTable::all();
    try {
        // The texts first, which fill inputs, then the secrets, which only set the status lines.
        for (const SupplierTableEntry& supplier : suppliers) {
            for (qsizetype i = 0; i < supplier.credentialFields.size(); ++i) {
                const Field& field = supplier.credentialFields[i];
                if (field.kind != Field::Kind::text)
                    continue;
                const std::optional<QString> value = co_await m_store.readString(field.keychainAccount);
                if (!current())
                    co_return;
                // A text that is not stored empties its input.
                changeInput(supplier.kind, i, value.value_or(QString()));
            }
        }
        for (const SupplierTableEntry& supplier : suppliers) {
            const Field* secret = statusField(supplier);
            if (!secret)
                continue;
            const std::optional<QString> value = co_await m_store.readString(secret->keychainAccount);
            if (!current())
                co_return;
            // The secret's value is tested for being non-empty and then dropped; an empty stored
            // value reads as not saved.
            setStatus(supplier.kind,
                      stored(value) ? secret->statusName + QStringLiteral(" сохранён в ") + storeName() + u'.'
                                    : secret->statusName + QStringLiteral(" пока не сохранён."));
        }
    } catch (...) {
        const QString description = describeFailure(std::current_exception());
        // The failure ends the whole refresh, so suppliers not reached yet keep the line they had.
        if (current())
            setStatus(suppliers.first().kind, QStringLiteral("Не удалось прочитать состояние ") +
                                                  storeName() + QStringLiteral(": ") + description);
    }
}

// The supplier's row is static, so the reference stays valid across every suspension below.
QCoro::Task<> SupplierSettings::save(SupplierKind kind)
{
    // A second call for the same supplier returns at once; saves of different suppliers may
    // overlap.
    if (isSaving(kind))
        co_return;
    const SupplierTableEntry& supplier = SupplierTable::entry(kind);
    const QList<Field>& fields = supplier.credentialFields;
    // What the user typed when the button was pressed is what gets saved.
    QStringList typed;
    bool hasTexts = false;
    bool secretEntered = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        typed.append(storedForm(fields[i], m_sections.at(qsizetype(kind)).inputs.at(i)));
        hasTexts = hasTexts || fields[i].kind == Field::Kind::text;
        secretEntered = secretEntered || (fields[i].kind == Field::Kind::secret && !typed.last().isEmpty());
    }
    // Nothing typed and nothing stored to compare with: said without asking the store.
    if (!hasTexts && !secretEntered) {
        setStatus(kind, supplier.settings.nothingToSaveText);
        co_return;
    }
    const QPointer<SupplierSettings> self(this);
    // The store outlives this object; a save that was pressed finishes even when the state goes away.
    CredentialStore& store = m_store;
    // Copied into the coroutine's frame, since the member is gone if the object is destroyed
    // before the store answers.
    const CredentialsSaved credentialsSaved = m_credentialsSaved;
    // Set before the first suspension, so a second tap already meets the check at the top.
    setSaving(kind, true);

    // A text is written when it is given and differs from the stored one, a secret whenever one is typed.
    QList<bool> toWrite;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].kind == Field::Kind::secret) {
            toWrite.append(!typed[i].isEmpty());
            continue;
        }
        QString storedText;
        try {
            storedText = (co_await store.readString(fields[i].keychainAccount)).value_or(QString());
        } catch (...) {
            // An unreadable stored text counts as none: the typed one is written again.
        }
        // An emptied text is not written, so clearing an input never erases the stored value. In a
        // trimmed field " 804411 " equals a stored "804411" and is skipped too.
        toWrite.append(!typed[i].isEmpty() && typed[i] != storedText);
    }
    const bool anythingToWrite = toWrite.contains(true);
    std::exception_ptr failure;
    bool wroteAny = false;
    try {
        // Written in field order, and the first failure stops the rest. wroteAny remembers whether
        // something was stored before it.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (!toWrite[i])
                continue;
            co_await store.save(typed[i], fields[i].keychainAccount);
            wroteAny = true;
        }
    } catch (...) {
        // Kept for later, because a partly finished save still has to run the callback before the
        // failure is shown.
        failure = std::current_exception();
    }
    // Even a user ID stored before a refused password makes the session of the old one wrong; and this
    // holds when the sheet's state is gone meanwhile.
    if (wroteAny && credentialsSaved)
        credentialsSaved(kind);
    // From here on members are used again; everything above since the first suspension worked on
    // local copies and the store.
    if (!self)
        co_return;
    setSaving(kind, false);
    // Reached when the supplier has text fields, they equal what is stored or are empty, and no
    // secret was typed.
    if (!anythingToWrite) {
        setStatus(kind, supplier.settings.nothingToSaveText);
    } else if (failure) {
        // The inputs are left as they are on this path, so the user can press the button again
        // without retyping the secret.
        setStatus(kind, QStringLiteral("Не удалось сохранить ") + supplier.settings.accusativeName +
                            QStringLiteral(": ") + describeFailure(failure));
    } else {
        // Secrets leave their inputs once stored; texts stay as typed.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (toWrite[i] && fields[i].kind == Field::Kind::secret)
                changeInput(kind, i, QString());
        }
        setStatus(kind, supplier.settings.savedText);
    }
}

void SupplierSettings::requestStatusRefresh()
{
    // The empty callback drops the completion: results reach the screen through the model's
    // signals.
    QCoro::connect(refreshStatuses(), this, [] {});
}

void SupplierSettings::requestSave(SupplierKind kind)
{
    QCoro::connect(save(kind), this, [] {});
}

void SupplierSettings::requestSaveAt(int row)
{
    if (row >= 0 && row < m_sections.size())
        requestSave(SupplierTable::all().at(row).kind);
}
