#include "OffsiteOptions.h"

#include "BackupOptions.h"
#include "DataFiles.h"
#include "HelperProgram.h"
#include "IniKeys.h"
#include "Platform.h"
#include "ProgramValues.h"
#include "SecretStore.h"
#include "TimeOfDay.h"

#include <QRegularExpression>

namespace tillora {

namespace {

QString key(const char* group, const char* name) {
    return QLatin1String(group) + u'/' + QLatin1String(name);
}

// Writes some keys of the shared options file and keeps every other key as it is.
SaveResult mergeIntoOptionsFile(const Platform& platform, const ProgramValues& values,
                                const QVariantMap& changes) {
    if (const QString problem = DataFiles::makeFolder(platform, values.DataDIR); !problem.isEmpty())
        return {false, problem};
    const QString path = platform.nativePath(BackupOptions::windowsPath(values));
    QVariantMap stored = readIniFile(path);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        stored.insert(it.key(), it.value());
    return writeIniFile(path, stored);
}

QVariantMap readOptionsFile(const Platform& platform, const ProgramValues& values) {
    return readIniFile(platform.nativePath(BackupOptions::windowsPath(values)));
}

const std::array<IniKey<OffsiteOptions>, 6> OptionKeys{{
    {"Offsite/Enabled", &OffsiteOptions::enabled},
    {"Offsite/Repository", &OffsiteOptions::repository},
    {"Offsite/Restic", &OffsiteOptions::resticProgram},
    {"Offsite/LimitUploadKiB", &OffsiteOptions::limitUploadKiB},
    {"Offsite/Prune", &OffsiteOptions::prune},
    {"Offsite/MaxHours", &OffsiteOptions::maxHours, 1, 72},
}};

// "rest:https://user:password@host/..." and the same behind any restic prefix.
const QRegularExpression& urlWithUser() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([a-z0-9]+:)?(https?://)([^/@:]+)(?::([^/@]*))?@(.*)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString OffsiteOptions::resticProgramOrDefault() const {
    const QString program = resticProgram.trimmed();
    return program.isEmpty() ? defaultHelperProgram(QStringLiteral("restic")) : program;
}

std::optional<QTime> OffsiteOptions::stopAtTime() const {
    return stopAt && !stopAt->trimmed().isEmpty() ? parseTimeOfDay(stopAt->trimmed())
                                                  : std::nullopt;
}

OffsiteOptions OffsiteOptions::load(const Platform& platform, const ProgramValues& values) {
    const QVariantMap stored = readOptionsFile(platform, values);
    OffsiteOptions options = readIniKeys(stored, OptionKeys);
    if (const auto it = stored.find(key("Offsite", "StopAt")); it != stored.end())
        options.stopAt = it.value().toString();
    options.keep = BackupOptions::load(platform, values).versionLimits();
    return options;
}

SaveResult OffsiteOptions::save(const Platform& platform, const ProgramValues& values) const {
    QVariantMap changes;
    writeIniKeys(changes, OptionKeys, *this);
    return mergeIntoOptionsFile(platform, values, changes);
}

OffsiteState OffsiteState::load(const Platform& platform, const ProgramValues& values) {
    const QVariantMap stored = readOptionsFile(platform, values);
    OffsiteState state;
    state.lastMaintenance = QDate::fromString(
        stored.value(key("OffsiteState", "LastMaintenance")).toString(), Qt::ISODate);
    state.lastSnapshot = stored.value(key("OffsiteState", "LastSnapshot")).toString();
    state.lastSnapshotRepository =
        stored.value(key("OffsiteState", "LastSnapshotRepository")).toString();
    state.nightsStopped = stored.value(key("OffsiteState", "NightsStopped")).toInt();
    return state;
}

SaveResult OffsiteState::save(const Platform& platform, const ProgramValues& values) const {
    return mergeIntoOptionsFile(
        platform, values,
        {{key("OffsiteState", "LastMaintenance"), lastMaintenance.toString(Qt::ISODate)},
         {key("OffsiteState", "LastSnapshot"), lastSnapshot},
         {key("OffsiteState", "LastSnapshotRepository"), lastSnapshotRepository},
         {key("OffsiteState", "NightsStopped"), nightsStopped}});
}

OffsiteSecrets OffsiteSecrets::load(const SecretStore& store) {
    return {store.value(key("Offsite", "Password")), store.value(key("Offsite", "AccessKey")),
            store.value(key("Offsite", "SecretKey")),
            store.value(key("Offsite", "ServerPassword"))};
}

SaveResult OffsiteSecrets::save(SecretStore& store) const {
    const std::pair<const char*, const QString*> entries[] = {{"Password", &password},
                                                              {"AccessKey", &accessKey},
                                                              {"SecretKey", &secretKey},
                                                              {"ServerPassword", &serverPassword}};
    for (const auto& [name, value] : entries) {
        if (store.value(key("Offsite", name)) == *value)
            continue;
        if (SaveResult saved = store.setValue(key("Offsite", name), *value); !saved)
            return saved;
    }
    return {true, {}};
}

RepositoryText splitRepositoryPassword(const QString& typed) {
    const QString text = typed.trimmed();
    const auto match = urlWithUser().match(text);
    if (!match.hasMatch() || match.captured(4).isEmpty())
        return {text, {}};
    return {match.captured(1) + match.captured(2) + match.captured(3) + u'@' + match.captured(5),
            match.captured(4)};
}

QString joinRepositoryPassword(const QString& repository, const QString& password) {
    const auto match = urlWithUser().match(repository);
    if (password.isEmpty() || !match.hasMatch() || match.hasCaptured(4))
        return repository;
    return match.captured(1) + match.captured(2) + match.captured(3) + u':' + password + u'@' +
           match.captured(5);
}

} // namespace tillora
