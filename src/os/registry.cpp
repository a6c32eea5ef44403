/*
 * Reads registry-style values from an INI file through QSettings, with HKEY_LOCAL_MACHINE as the
 * only root it can name. queryValue turns a root, key path and value name into one slash-joined
 * key, then finds it among all keys, ignoring case. GetKeyValue wraps it: a missing value, or one
 * larger than kReadBufferBytes, clears the output and fails. For a REG_SZ value, it strips one
 * trailing NUL.
 */
#include "os/registry.h"

#include "text/gbk.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QSettings>
#include <QVariant>

namespace tessaly {

namespace {

// The largest value size GetKeyValue accepts; anything larger reads as if it were absent.
constexpr int kReadBufferBytes = 1024;

QString rootName(quint32 root)
{
    // Any other root gives an empty name, which queryValue takes to mean no value.
    return root == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE") : QString();
}

// A key path as QSettings spells it: parts joined by '/', none empty.
QString settingsPath(const QString &root, const QString &keyName, const QString &valueName)
{
    QStringList parts{root};
    // Backslashes become slashes, and the empty parts left by doubled or trailing separators are
    // dropped: "Software\\Tessaly\\" with value "Path" gives
    // "HKEY_LOCAL_MACHINE/Software/Tessaly/Path".
    for (const QString &part : QString(keyName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
        if (!part.isEmpty())
            parts << part;
    parts << valueName;
    return parts.join(QLatin1Char('/'));
}

} // namespace

Registry::Registry(const QString &iniPath) : m_path(iniPath) {}

QString Registry::systemFile()
{
    // A non-empty TESSALY_REGISTRY names the INI file. Otherwise the path is the system-scope
    // Tessaly/registry file QSettings would use, whether or not that file exists.
    const QString named = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSALY_REGISTRY"));
    if (!named.isEmpty())
        return named;
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Tessaly"),
                     QStringLiteral("registry"))
        .fileName();
}

std::optional<RegistryValue> Registry::queryValue(quint32 root, const QString &keyName,
                                                  const QString &valueName) const
{
    const QString rootText = rootName(root);
    if (rootText.isEmpty() || valueName.isEmpty())
        return std::nullopt;
    const QString wanted = settingsPath(rootText, keyName, valueName);
    QSettings settings(m_path, QSettings::IniFormat);
    // Every key is compared instead of asking for wanted directly, so the match ignores case; the
    // first key that matches wins.
    for (const QString &key : settings.allKeys()) {
        if (key.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant v = settings.value(key);
        RegistryValue value;
        if (v.typeId() == QMetaType::QByteArray) {
            value.type = REG_BINARY;
            // A byte array is sized in bytes; text is sized by gbkByteWidth.
            value.size = int(v.toByteArray().size());
        } else {
            value.text = v.toString();
            value.size = gbkByteWidth(value.text);
        }
        return value;
    }
    return std::nullopt;
}

bool GetKeyValue(const Registry &registry, quint32 KeyRoot, const QString &KeyName,
                 const QString &SubKeyRef, QString &KeyVal)
{
    const std::optional<RegistryValue> value = registry.queryValue(KeyRoot, KeyName, SubKeyRef);
    if (!value || value->size > kReadBufferBytes) {
        KeyVal.clear();
        return false;
    }
    if (value->type == REG_SZ) {
        QString text = value->text;
        if (text.endsWith(QChar(0)))
            text.chop(1);
        KeyVal = text;
    }
    return true;
}

} // namespace tessaly
