#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class EditedProfile;
class TNewInifile;

// Appends to `options` the encoder switches of the profile at `profilePath`,
// read with the values `edited` holds now (the row of the parameter's group
// with its name, compared without regard to letter case; the empty text
// when there is none): for each parameter in the
// profile's numbering order that has a switch and a non-empty argument, a
// blank, the switch, a blank and the argument (nothing after the second
// blank when the argument is a single backslash). The rows that add a video
// filter ("-vf" or "-filter:v") make one chain: the first of them adds its
// switch and the filters of all of them, in row order, joined by commas;
// the audio filters ("-af", "-filter:a") likewise. Leaves `options` as it was
// when no file exists at the path. Throws ProfileError when a shown caption
// has no item in its value list, and when the profile's "Type" is not plain
// (ProfileExtOf): the switches are asked for only to convert, and no output
// may be named with such a type. The profile file is then not rewritten.
void BuildOptionString(const QString& profilePath, const EditedProfile& edited, QString& options);
// The same from a profile already open, which is left open: a program that
// must not write the profile never releases the store.
void BuildOptionString(const TNewInifile& profile, const EditedProfile& edited, QString& options);

// One grid row as a freshly loaded profile shows it.
struct ShownRow {
    int grid = 1;
    QString name;
    QString value;
};

// One parameter's contribution to the encoder's command line as separate
// arguments: the words of its switch, then its argument as one word.
struct ParameterContribution {
    QString name;
    // Empty when the parameter adds nothing (no switch, or an empty
    // argument), and when its argument is several words.
    QStringList arguments;
    // The argument came from the profile (a list choice or a fixed value)
    // and is more than one word, where the switch text of BuildOptionString
    // would pass it as several arguments. Empty otherwise.
    QString severalWords;
    // A filter row after the first of its kind adds no switch of its own:
    // its filter (`chainFilter`) joins the chain of the row `joinedInto`,
    // whose arguments end with the whole chain.
    QString joinedInto;
    QString chainFilter;
};

// What each parameter of the open profile adds, read with the values
// `edited` holds, in the order BuildOptionString adds them. The switch is cut
// into words as BuildOptionString's text is cut (SplitCommandLine). An
// argument the user typed (a free row, a size typed in place of the choices)
// stays one argument whatever it holds; an argument from the profile is cut
// as the text would cut it, and must come to exactly one word (see
// `severalWords`). Throws ProfileError as BuildOptionString does.
QList<ParameterContribution> ParameterContributions(const TNewInifile& profile, const EditedProfile& edited);

// The rows the grids show right after loading the profile at `profilePath`,
// in profile order: a list parameter shows the caption at its "Index", any
// other parameter its "Caption". Empty when no file exists at the path.
// Throws ProfileError when an "Index" lies outside its caption list.
QList<ShownRow> LoadedProfileValues(const QString& profilePath);

// One parameter as its grid row offers it: a list row lets the user choose
// one of its captions, a fixed row shows a text that cannot be changed, and
// a free row takes any text.
struct ParameterRow {
    enum class Kind { List, Fixed, Free };

    ShownRow shown;
    Kind kind = Kind::List;
    QStringList captions; // the choices of a list row
    // A list row that also takes a typed value ("Typed=1").
    bool typed = false;
    // The row's "UsedWhen" rule (IsRowUnused); empty when it always applies.
    QString usedWhen;
};

// The rows of the profile open in `profile`, in profile order, each with
// the value it shows right after loading. Throws ProfileError when an
// "Index" lies outside its caption list.
QList<ParameterRow> ProfileParameterRows(const TNewInifile& profile);
// The same appended to `rows` one by one: when an "Index" lies outside its
// caption list, the rows before it stay, that row is appended without a
// value, and ProfileError is thrown.
void AppendParameterRows(const TNewInifile& profile, QList<ParameterRow>& rows);

// A row's "UsedWhen" rule, "<row>:<caption>", says the row applies only
// while the row of that name in its grid shows that caption (letter case
// aside): the quality row and the bit-rate row cannot both apply, so the bit
// rate is used only at "Quality: Auto". An unused row passes its
// "ValueWhenUnused" to the encoder, nothing when it has none. `shownIn` gives
// the caption a row of the same grid shows; a rule that names no row shown
// there, or is empty, never sets its row aside.
bool IsRowUnused(const QString& usedWhen, const std::function<QString(const QString&)>& shownIn);

// Whether a profile's "Type" may name its outputs: 1 to 10 ASCII letters
// and digits. It is put after the output name as it stands, so anything
// else (a separator, "..", a blank, nothing at all) could place or hide the
// output somewhere the user never chose.
bool IsPlainOutputType(const QString& type);

// "." and the profile's output type ("mp4" when it names none): the
// extension its outputs are named with. Every reader of "Type" comes here.
// Throws ProfileError when the type is not plain (IsPlainOutputType).
QString ProfileExtOf(const TNewInifile& profile);
