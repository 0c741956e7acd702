/*
 * Builds encoder command lines in two forms: a text form with paths in double quotes, and an
 * argument list. SplitCommandLine and JoinCommandLine turn text into arguments and back with one
 * quoting rule, in which a doubled quote inside quotes stands for one quote. ShellQuotedCommand
 * writes a program and its arguments as a POSIX shell line, using single quotes.
 */
#include "EncoderCommand.h"

namespace {

const QChar Quote = u'"';

QString Quoted(const QString& path)
{
    return Quote + path + Quote;
}

} // namespace

EncoderCommand ProbeCommand(const QString& path)
{
    // The text form starts with a space and quotes the path; the list form passes the path
    // unquoted.
    return {QStringLiteral(" -i ") + Quoted(path), {QStringLiteral("-i"), path}};
}

EncoderCommand ConvertCommand(const QString& input, const QString& options, const QString& output,
                              const QString& inputOptions)
{
    QStringList arguments{QStringLiteral("-y")};
    arguments << SplitCommandLine(inputOptions) << QStringLiteral("-i") << input;
    arguments << SplitCommandLine(options) << output;
    // The text form appends inputOptions and options as they stand, so each must start with a
    // space to stay apart from its neighbours; the list form splits them with SplitCommandLine
    // instead.
    return {QStringLiteral(" -y") + inputOptions + QStringLiteral(" -i ") + Quoted(input) + options + u' ' +
                Quoted(output),
            arguments};
}

QStringList SplitCommandLine(const QString& options)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QChar c = options.at(i);
        if (c == Quote) {
            // Inside quotes, "" stands for one literal quote, so a "b""c" splits into a and b"c.
            if (quoted && i + 1 < options.size() && options.at(i + 1) == Quote) {
                current += Quote;
                ++i;
            } else {
                quoted = !quoted;
            }
            // A pair of quotes with nothing between them is still an argument.
            inArgument = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            // A run of blanks outside quotes adds no empty arguments.
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

QString JoinCommandLine(const QStringList& arguments)
{
    QString text;
    for (const QString& argument : arguments) {
        text += u' ';
        // An empty argument is quoted too, so that it comes back from a split as an empty
        // argument.
        const bool plain =
            !argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') && !argument.contains(Quote);
        if (plain) {
            text += argument;
        } else {
            QString doubled = argument;
            // Doubling the quotes matches SplitCommandLine, so splitting the joined text gives
            // back the same arguments.
            doubled.replace(Quote, QStringLiteral("\"\""));
            text += Quote + doubled + Quote;
        }
    }
    return text;
}

namespace {

bool IsPlainShellWord(const QString& word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                           QStringView(u"%+,-./:=@_").contains(c);
        if (!plain)
            return false;
    }
    return true;
}

QString ShellQuoted(const QString& word)
{
    if (IsPlainShellWord(word))
        return word;
    QString quoted = word;
    // A single quote cannot stand inside single quotes, so each one closes the quote, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

QString ShellQuotedCommand(const QString& program, const QStringList& arguments)
{
    QStringList words{ShellQuoted(program)};
    for (const QString& argument : arguments)
        words << ShellQuoted(argument);
    return words.join(u' ');
}
