/*
 * Emulates registry keys and typed values in an INI file through QSettings. Backslash-separated
 * key paths become case-folded, escaped group paths. A key counts as existing while any entry lies
 * under it, so creating one writes an empty "." marker entry. A TRegistry has at most one key
 * open, recorded in current_, and reads and writes address entries under it, each stored as text
 * prefixed by its type. The free functions wrap open, access and close into calls that swallow
 * failures, around one shared instance for the current user's file.
 */
#include "services/registry_store.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace {

// One path segment or value name as an INI key part: case-folded (names
// compare without regard to case) and with the characters that QSettings
// reads as separators escaped.
QString EncodePart(const QString& part) {
    QString out;
    // Example: "Data/Set%" becomes "data%2fset%25" and a backslash becomes "%5c", so no part can
    // contain the group separator '/'.
    for (const QChar c : part.toCaseFolded()) {
        if (c == u'%' || c == u'/' || c == u'\\') {
            out += QStringLiteral("%%%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString EncodeKeyPath(const std::string& key) {
    QStringList parts;
    // Empty segments are skipped, so leading, trailing or doubled backslashes do not matter; an
    // empty Key gives the empty group, the file's root.
    for (const QString& segment : QString::fromStdString(key).split(u'\\', Qt::SkipEmptyParts)) {
        parts << EncodePart(segment);
    }
    return parts.join(u'/');
}

// Stored values carry their type, as in a .reg file.
const QString kText = QStringLiteral("sz:");
const QString kNumber = QStringLiteral("dword:");

std::unique_ptr<TRegistry>& CurrentUserSlot() {
    static std::unique_ptr<TRegistry> registry;
    return registry;
}

std::string& CurrentUserFile() {
    static std::string file;
    return file;
}

}  // namespace

TRegistry::TRegistry(const std::string& iniFile)
    : settings_(
          std::make_unique<QSettings>(QString::fromStdString(iniFile), QSettings::IniFormat)) {}

TRegistry::~TRegistry() {
    CloseKey();
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
    CloseKey();
    // Another program (the viewer's setup) may have written the file since.
    settings_->sync();
    const QString group = EncodeKeyPath(Key);
    settings_->beginGroup(group);
    // The root always exists; any other group exists only while at least one entry, the marker
    // included, lies at or below it.
    const bool exists = group.isEmpty() || !settings_->allKeys().isEmpty();
    settings_->endGroup();
    if (!exists && !CanCreate) {
        return false;
    }
    if (!exists) {
        // A key exists while it holds something: an empty marker entry.
        settings_->setValue(group + QStringLiteral("/."), QString());
        settings_->sync();
    }
    current_ = group.toStdString();
    open_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& Key) {
    CloseKey();
    settings_->sync();
    const QString group = EncodeKeyPath(Key);
    settings_->beginGroup(group);
    const bool exists = group.isEmpty() || !settings_->allKeys().isEmpty();
    settings_->endGroup();
    if (!exists) {
        return false;
    }
    current_ = group.toStdString();
    open_ = true;
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() {
    // Only a writable open flushes, so pending writes reach the file on close, and also on
    // destruction, since the destructor calls CloseKey.
    if (open_ && !readOnly_) {
        settings_->sync();
    }
    current_.clear();
    open_ = false;
    readOnly_ = false;
}

std::string TRegistry::EntryKey(const std::string& name) const {
    const QString part = EncodePart(QString::fromStdString(name));
    // "." is the key's own marker; a value of that name is kept apart.
    const QString entry = part == QStringLiteral(".") ? QStringLiteral("%2e") : part;
    // At the root the entry stands alone; otherwise, for the key "software/app" and the name
    // "Size", it is "software/app/size".
    return (current_.empty() ? entry : QString::fromStdString(current_) + u'/' + entry)
        .toStdString();
}

void TRegistry::CheckOpen() const {
    if (!open_) {
        throw ERegistryException("No registry key is open");
    }
}

void TRegistry::CheckWritable() const {
    CheckOpen();
    if (readOnly_) {
        throw ERegistryException("The registry key was opened for reading only");
    }
}

bool TRegistry::ValueExists(const std::string& Name) const {
    return open_ && settings_->contains(QString::fromStdString(EntryKey(Name)));
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (!open_) {
        return names;
    }
    // allKeys lists the whole file, so the prefix picks the entries of the open key; at the root
    // the prefix is empty and every key passes.
    const QString prefix = current_.empty() ? QString() : QString::fromStdString(current_) + u'/';
    for (const QString& key : settings_->allKeys()) {
        if (!key.startsWith(prefix)) {
            continue;
        }
        const QString part = key.mid(prefix.size());
        if (part.contains(u'/') || part == QStringLiteral(".")) {
            continue;  // a subkey's entry, or the key's own marker
        }
        // Undo the escapes of EncodePart.
        QString name;
        for (qsizetype i = 0; i < part.size(); ++i) {
            bool ok = false;
            // Turns a two-digit hex escape after '%' back into its character, such as "%2e" into
            // "."; names come back case-folded, as EncodePart stored them.
            const int code =
                i + 2 < part.size() && part[i] == u'%' ? part.mid(i + 1, 2).toInt(&ok, 16) : 0;
            if (ok) {
                name += QChar(code);
                i += 2;
            } else {
                name += part[i];
            }
        }
        names.push_back(name.toStdString());
    }
    return names;
}

std::string TRegistry::ReadString(const std::string& Name) const {
    CheckOpen();
    const QString key = QString::fromStdString(EntryKey(Name));
    // A missing value and a value of another type raise different errors; callers that want a
    // default check ValueExists first, as RegReadString does.
    if (!settings_->contains(key)) {
        throw ERegistryException("Registry value \"" + Name + "\" does not exist");
    }
    const QString stored = settings_->value(key).toString();
    if (!stored.startsWith(kText)) {
        throw ERegistryException("Invalid data type for \"" + Name + "\"");
    }
    return stored.mid(kText.size()).toStdString();
}

int TRegistry::ReadInteger(const std::string& Name) const {
    CheckOpen();
    const QString key = QString::fromStdString(EntryKey(Name));
    // A missing value reads as empty text, so it raises the invalid-type error.
    const QString stored = settings_->value(key).toString();
    bool ok = false;
    // Example: "dword:ffffffff" parses as the unsigned 4294967295 and casts back to -1, the value
    // WriteInteger stored for -1.
    const uint value = stored.mid(kNumber.size()).toUInt(&ok, 16);
    if (!stored.startsWith(kNumber) || !ok) {
        throw ERegistryException("Invalid data type for \"" + Name + "\"");
    }
    return static_cast<int>(value);
}

std::string TRegistry::WritableEntryKey(const std::string& name) const {
    CheckWritable();
    // The INI file has no place for a nameless value outside a key: it
    // would be dropped without a word and then be missing on reading.
    if (name.empty() && current_.empty()) {
        throw ERegistryException("A value without a name cannot be written at the root key");
    }
    return EntryKey(name);
}

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
    settings_->setValue(QString::fromStdString(WritableEntryKey(Name)),
                        kText + QString::fromStdString(Value));
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
    // Eight zero-padded hex digits of the unsigned bit pattern: 255 gives "dword:000000ff".
    settings_->setValue(
        QString::fromStdString(WritableEntryKey(Name)),
        kNumber + QStringLiteral("%1").arg(static_cast<uint>(Value), 8, 16, QLatin1Char('0')));
}

std::string RegReadString(TRegistry& Registry, const std::string& Key, const std::string& Name,
                          const std::string& Default) {
    std::string result = Default;
    try {
        Registry.CloseKey();
        // A key that cannot be opened leaves the registry closed, so ValueExists is false and
        // Default is returned.
        Registry.OpenKeyReadOnly(Key);
        if (Registry.ValueExists(Name)) {
            result = Registry.ReadString(Name);
        }
    } catch (...) {
        result = Default;
    }
    Registry.CloseKey();
    return result;
}

void RegWriteInteger(TRegistry& Registry, const std::string& Key, const std::string& Name,
                     int Value) {
    try {
        Registry.CloseKey();
        if (Registry.OpenKey(Key, true)) {
            Registry.WriteInteger(Name, Value);
        }
    } catch (...) {
        // Nothing to report: the value is simply not written.
    }
    try {
        Registry.CloseKey();
    } catch (...) {
    }
}

void SetCurrentUserRegistryFile(const std::string& iniFile) {
    CurrentUserFile() = iniFile;
    // Dropping the instance makes the next CurrentUserRegistry open the new file; the old
    // instance's destructor closes its key first.
    CurrentUserSlot().reset();
}

TRegistry& CurrentUserRegistry() {
    auto& slot = CurrentUserSlot();
    if (!slot) {
        std::string file = CurrentUserFile();
        // With no file set, the path defaults to a fixed file under the user's generic config
        // folder as QStandardPaths reports it.
        if (file.empty()) {
            file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                       .toStdString() +
                   "/Velmora/registry.ini";
        }
        slot = std::make_unique<TRegistry>(file);
    }
    return *slot;
}

std::string ReadCurrentUserString(const std::string& Key, const std::string& Name,
                                  const std::string& Default) {
    try {
        return RegReadString(CurrentUserRegistry(), Key, Name, Default);
    } catch (...) {
        return Default;
    }
}

void WriteCurrentUserInteger(const std::string& Key, const std::string& Name, int Value) {
    try {
        // Every failure, including creating the shared instance, is swallowed: the value is then
        // not written.
        RegWriteInteger(CurrentUserRegistry(), Key, Name, Value);
    } catch (...) {
    }
}
