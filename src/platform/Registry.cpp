/*
 * Stores settings addressed by registry-style paths in one text file: a header line, then one line
 * per value holding escaped key, name and value separated by tabs. Each RegRead, RegWrite and
 * RegDelete splits the path, loads the whole file afresh and, for a change, saves it whole again.
 * failure_ holds the text of the last load or save that failed, which readProblem and failureSaid
 * pass on. current gives the one Registry in use, made at the default location on first use unless
 * install put another there.
 */
#include "platform/Registry.h"

#include "platform/RegularFile.h"
#include "platform/WrittenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace mipo::platform {

namespace {

// The first line of every saved file; load rejects a file whose first line, trimmed, differs.
const QByteArray kHeader = "mipoview registry 1";

// Tabs, line breaks and the escape character itself would break the line format.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '%': out += QLatin1String("%25"); break;
        case '\t': out += QLatin1String("%09"); break;
        case '\n': out += QLatin1String("%0A"); break;
        case '\r': out += QLatin1String("%0D"); break;
        default: out += c;
        }
    }
    return out;
}

// Turns each %XX back into the character with that hex code; false on a % without two hex digits
// after it, such as a trailing "%2".
bool unescaped(const QString& text, QString& out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        bool ok = false;
        const int code = text.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok)
            return false;
        out += QChar(code);
        i += 2;
    }
    return true;
}

QString storeKey(const QString& key, const QString& name)
{
    // Lowercased, so lookups ignore case: "HKCU\Run" and "hkcu\run" reach the same entry.
    return (key + QLatin1Char('\\') + name).toLower();
}

std::unique_ptr<Registry>& slot()
{
    static std::unique_ptr<Registry> registry;
    return registry;
}

} // namespace

Registry::Registry(QString fileName)
    : fileName_(std::move(fileName))
{
}

QString Registry::canonicalKey(const QString& key)
{
    QString k = key;
    // Trailing backslashes go first, so "HKCU\Software\" and "HKCU\Software" give one key.
    while (k.endsWith(QLatin1Char('\\')))
        k.chop(1);
    static const std::pair<const char*, const char*> roots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE"},
        {"HKCR", "HKEY_CLASSES_ROOT"},
        {"HKCU", "HKEY_CURRENT_USER"},
        {"HKU", "HKEY_USERS"},
    };
    // Only the whole first part is compared: "HKCU\App" becomes "HKEY_CURRENT_USER\App", while
    // "HKCUX\App" stays as it is.
    const QString root = k.section(QLatin1Char('\\'), 0, 0);
    for (const auto& [shortName, longName] : roots) {
        if (root.compare(QLatin1String(shortName), Qt::CaseInsensitive) == 0) {
            k.replace(0, root.size(), QLatin1String(longName));
            break;
        }
    }
    return k;
}

bool Registry::split(const QString& path, QString& key, QString& name)
{
    // The text after the last backslash is the name: "HKCU\Software\App\Size" gives key
    // "HKEY_CURRENT_USER\Software\App" and name "Size".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    if (slash <= 0)
        return false;
    key = canonicalKey(path.left(slash));
    name = path.mid(slash + 1);
    // A key of backslashes alone chops down to empty: "\\Size" fails here.
    return !key.isEmpty();
}

bool Registry::load(Store& store) const
{
    // Cleared first, so a failed load leaves no entries from before and failure_ only tells of
    // this load.
    store.clear();
    failure_.clear();
    // Opened only as a regular file: a FIFO in its place would hold the
    // program's start until someone wrote to it.
    QFile file;
    FileProblem problem = FileProblem::None;
    if (!openRegularFile(file, fileName_, nullptr, &problem)) {
        if (problem == FileProblem::Missing)
            return true; // nothing stored yet
        // Said where a setting was not kept, as a file not written is.
        failure_ = writeFailureText({problem});
        return false;
    }
    // An empty file holds nothing to lose: nothing stored yet.
    if (file.size() == 0)
        return true;
    const QByteArray header = file.readLine().trimmed();
    if (header != kHeader) {
        failure_ = QStringLiteral("文件已损坏");
        return false;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Only the line break is chopped; a carriage return in the text was saved escaped.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Each line needs exactly three fields, as save writes them; escaping keeps tabs out of
        // the fields themselves.
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        Entry e;
        if (fields.size() != 3 || !unescaped(fields[0], e.key) || !unescaped(fields[1], e.name)
            || !unescaped(fields[2], e.value)) {
            failure_ = QStringLiteral("文件已损坏");
            return false;
        }
        store.insert(storeKey(e.key, e.name), e);
    }
    // atEnd also turns true on a read error, which only this check tells apart from a full read.
    if (file.error() == QFileDevice::NoError)
        return true;
    failure_ = QStringLiteral("读取出错");
    return false;
}

bool Registry::save(const Store& store) const
{
    // The folder is made so the first save on a new system can create the file.
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QByteArray bytes = kHeader + '\n';
    for (const Entry& e : store)
        bytes += (escaped(e.key) + QLatin1Char('\t') + escaped(e.name) + QLatin1Char('\t') + escaped(e.value)).toUtf8() + '\n';
    WriteFailure failure;
    // Flushed durably, so a save that returns true has reached the disk.
    if (writeWholeFile(fileName_, bytes, &failure, ReplacingFile::Flush::Durable))
        return true;
    failure_ = writeFailureText(failure);
    return false;
}

RegValue Registry::RegRead(const QString& path) const
{
    QString key, name;
    if (!split(path, key, name))
        return {RegStatus::NotFound, {}};
    Store store;
    // A load that fails gives Failed rather than NotFound, so a broken file is not mistaken for a
    // missing setting.
    if (!load(store))
        return {RegStatus::Failed, {}};
    const auto it = store.constFind(storeKey(key, name));
    if (it == store.constEnd())
        return {RegStatus::NotFound, {}};
    return {RegStatus::Ok, it->value};
}

RegStatus Registry::RegWrite(const QString& path, const QString& value)
{
    QString key, name;
    if (!split(path, key, name))
        return RegStatus::Failed;
    Store store;
    if (!load(store))
        return RegStatus::Failed;
    // On an existing entry only the value changes; key and name keep the case they were first
    // stored with.
    const QString k = storeKey(key, name);
    auto it = store.find(k);
    if (it == store.end())
        store.insert(k, Entry{key, name, value});
    else
        it->value = value;
    // The whole file is written again even for one changed value.
    return save(store) ? RegStatus::Ok : RegStatus::Failed;
}

RegStatus Registry::RegDelete(const QString& path)
{
    QString key, name;
    // A bad path counts as NotFound here, though RegWrite calls it Failed.
    if (!split(path, key, name))
        return RegStatus::NotFound;
    Store store;
    if (!load(store))
        return RegStatus::Failed;
    if (store.remove(storeKey(key, name)) == 0)
        return RegStatus::NotFound;
    return save(store) ? RegStatus::Ok : RegStatus::Failed;
}

QString Registry::readProblem() const
{
    Store store;
    // Reads the whole file only to learn whether it loads.
    return load(store) ? QString() : failure_;
}

NamedText Registry::failureSaid() const
{
    // failure_ is the text of the latest failed load or save, so this must follow that failure.
    return NamedText(QStringLiteral("无法写入设置文件 ")).name(fileName_).say(QStringLiteral("（%1）").arg(failure_));
}

QString Registry::defaultLocation()
{
    // A non-empty MIPO_REGISTRY wins over the standard configuration folder.
    const QString overridden = qEnvironmentVariable("MIPO_REGISTRY");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1String("/mipoview/registry");
}

Registry& Registry::current()
{
    auto& registry = slot();
    // Created on first use, and again after install put in a null Registry.
    if (!registry)
        registry = std::make_unique<Registry>(defaultLocation());
    return *registry;
}

std::unique_ptr<Registry> Registry::install(std::unique_ptr<Registry> registry)
{
    // The previous Registry, possibly null, goes back to the caller, who can install it again
    // later.
    std::unique_ptr<Registry> old = std::move(slot());
    slot() = std::move(registry);
    return old;
}

} // namespace mipo::platform
