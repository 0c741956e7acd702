// framewright-batch's command line, as a script or a job runner may build
// it. The input is split at NUL bytes into arguments. Whatever they are:
// a refusal always says why and an acceptance never does; an accepted
// command line names no empty profile, folder or setting, sets a row only
// as "ROW=VALUE", keeps its paths in their order; and the same choices
// written out again in one plain form read back as the same choices.

#include "FuzzCheck.h"
#include "cli/BatchArguments.h"

namespace {

QStringList Canonical(const BatchArguments& parsed)
{
    QStringList arguments;
    const auto flag = [&](bool set, const char* name) {
        if (set)
            arguments << QString::fromLatin1(name);
    };
    const auto value = [&](const QString& text, const char* name) {
        if (!text.isNull())
            arguments << QString::fromLatin1(name) + u'=' + text;
    };
    flag(parsed.help, "--help");
    flag(parsed.version, "--version");
    flag(parsed.json, "--json");
    flag(parsed.listProfiles, "--list-profiles");
    flag(parsed.overwrite == true, "--overwrite");
    flag(parsed.overwrite == false, "--rename");
    flag(parsed.recursive, "--recursive");
    flag(parsed.keepTree, "--keep-tree");
    value(parsed.watchFolder, "--watch");
    if (!parsed.watchFolder.isEmpty())
        arguments << QStringLiteral("--settle=") + QString::number(parsed.settleSeconds);
    flag(parsed.followLinks, "--follow-links");
    value(parsed.profile, "--profile");
    value(parsed.outputFolder, "--output");
    value(parsed.logFolder, "--log-dir");
    value(parsed.showProfile, "--show-profile");
    for (const QString& setting : parsed.settings)
        arguments << QStringLiteral("--set=") + setting;
    // Paths after "--", so that one that starts with "-" is still a path.
    arguments << QStringLiteral("--") << parsed.paths;
    return arguments;
}

bool Same(const BatchArguments& a, const BatchArguments& b)
{
    return a.paths == b.paths && a.profile == b.profile && a.outputFolder == b.outputFolder &&
           a.overwrite == b.overwrite && a.settings == b.settings && a.logFolder == b.logFolder && a.json == b.json &&
           a.listProfiles == b.listProfiles && a.showProfile == b.showProfile && a.help == b.help &&
           a.version == b.version && a.recursive == b.recursive && a.keepTree == b.keepTree &&
           a.watchFolder == b.watchFolder && a.settleSeconds == b.settleSeconds && a.followLinks == b.followLinks;
}

// True when `part` appears in `whole` in the same order, others between.
bool InOrder(const QStringList& part, const QStringList& whole)
{
    qsizetype at = 0;
    for (const QString& item : part) {
        while (at < whole.size() && whole.at(at) != item)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    QStringList arguments;
    if (!bytes.isEmpty()) {
        for (const QByteArray& piece : bytes.split('\0'))
            arguments << QString::fromUtf8(piece);
    }
    const QString shown = arguments.join(QStringLiteral(" | "));

    BatchArguments parsed;
    QString error;
    const bool accepted = ParseBatchArguments(arguments, &parsed, &error);
    FUZZ_CHECK(accepted == error.isEmpty(), "acceptance and message disagree: " + shown + " -> " + error);
    if (!accepted)
        return 0;
    for (const QString* text :
         {&parsed.profile, &parsed.outputFolder, &parsed.logFolder, &parsed.showProfile, &parsed.watchFolder})
        FUZZ_CHECK(text->isNull() || !text->isEmpty(), "an empty value accepted: " + shown);
    for (const QString& setting : parsed.settings)
        FUZZ_CHECK(setting.indexOf(u'=') > 0, "a setting without a row's name: " + shown);
    FUZZ_CHECK(InOrder(parsed.paths, arguments), "paths out of order or made up: " + shown);
    FUZZ_CHECK(parsed.help || parsed.version || parsed.listProfiles || !parsed.showProfile.isEmpty() ||
                   !parsed.paths.isEmpty() || !parsed.watchFolder.isEmpty(),
               "nothing to do accepted: " + shown);
    FUZZ_CHECK(parsed.watchFolder.isEmpty() || parsed.paths.isEmpty(), "a watch with paths accepted: " + shown);
    FUZZ_CHECK(parsed.settleSeconds >= 0, "a negative settle time accepted: " + shown);

    BatchArguments again;
    QString againError;
    const QStringList canonical = Canonical(parsed);
    FUZZ_CHECK(ParseBatchArguments(canonical, &again, &againError),
               "the plain form is refused: " + canonical.join(QStringLiteral(" | ")) + " -> " + againError);
    FUZZ_CHECK(Same(parsed, again), "the plain form reads differently: " + canonical.join(QStringLiteral(" | ")));
    return 0;
}
