#pragma once

#include <QString>
#include <QStringList>

// One encoder command line in the two forms it lives in: the text the
// encoder contract defines (it begins with a blank and names no program),
// and the argument list that is actually launched, without any shell, so
// that every path reaches the encoder as one argument whatever it holds.
struct EncoderCommand {
    QString text;
    QStringList arguments;
};

// text: " -i " + dq + path + dq; arguments: "-i", path.
EncoderCommand ProbeCommand(const QString& path);

// text: " -y -i " + dq + input + dq + options + " " + dq + output + dq;
// arguments: "-y", "-i", input, the options split by SplitCommandLine, output.
// `inputOptions` (switch text, each after a blank) go before "-i": a copy's
// start, which ffmpeg then seeks to on the keyframe at or before it.
EncoderCommand ConvertCommand(const QString& input, const QString& options, const QString& output,
                              const QString& inputOptions = QString());

// Splits switch text into arguments at blanks and tabs. A double quote
// starts or ends a group in which blanks do not split (the quotes are
// removed, and "" inside a group stands for one literal quote); nothing
// else has a meaning, so "$", ";" and backticks are ordinary characters.
QStringList SplitCommandLine(const QString& options);

// Switch text that SplitCommandLine cuts into exactly `arguments` again:
// each argument after a blank, in quotes (with its own quotes doubled) when
// it is empty or holds a blank, a tab or a quote.
QString JoinCommandLine(const QStringList& arguments);

// The program and its arguments as one line that a POSIX shell runs as the
// same command: a word of only plain characters (letters, digits and
// "%+,-./:=@_") as it is, any other in single quotes, with each of its own
// single quotes written '\''. Nothing in a quoted word is expanded.
QString ShellQuotedCommand(const QString& program, const QStringList& arguments);
