#pragma once

#include "core/profiles/OptionSynthesis.h"

#include <QList>
#include <QObject>
#include <QString>

class TNewInifile;

// The profile as the user is about to convert with it: its parameter rows
// in profile order, each in its group (1 Video, 2 Audio, 3 Advanced) with
// its kind, its choices and the value it holds now. Loading a profile fills
// it; the window's grids show and edit it, and framewright-batch sets its
// --set rows in it; the encoder switches of a batch are read from it
// (BuildOptionString), so the window and the batch program turn the same
// edits into the same switches. A row is addressed by its group and its
// position among that group's rows, as a grid shows it.
class EditedProfile final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditedProfile)

public:
    static constexpr int Video = 1;
    static constexpr int Audio = 2;
    static constexpr int Advanced = 3;

    explicit EditedProfile(QObject* parent = nullptr);

    // The rows of the profile at `path`, with the values a freshly loaded
    // profile shows. Does nothing and returns false when no file is there.
    // `profileExt`, when given, receives "." + the profile's "Type"
    // (ProfileExtOf). The rows held so far are dropped first; throws
    // ProfileError when the type is not plain (no row then, `profileExt`
    // unchanged) or when a list parameter's "Index" lies outside its
    // choices (the rows before it stay, and that row without a value), and
    // IniFileError when the file cannot be read. The file is never
    // rewritten.
    bool load(const QString& path, QString* profileExt = nullptr);
    // The same from a profile already open, which is left open.
    void load(const TNewInifile& profile);
    // Holds `rows` in place of those held so far.
    void setRows(const QList<ParameterRow>& rows);

    const QList<ParameterRow>& rows() const { return m_rows; }
    // The number of rows in `group`; 0 for a number outside 1..3.
    int rowCount(int group) const;
    // The row at `position` in `group`; an empty row when there is none.
    ParameterRow row(int group, int position) const;
    // The position in `group` of its first row named `name`, compared
    // without regard to letter case; -1 when there is none.
    int find(int group, const QString& name) const;
    // The value of that row; the empty text when there is none.
    QString value(int group, const QString& name) const;

    // Whether the row at `position` in `group` is set aside by its
    // "UsedWhen" rule (IsRowUnused) while the rows of its group hold what
    // they hold now: its value is then not what the encoder gets. False for
    // a row that is not there.
    bool isUnused(int group, int position) const;

    // Gives the row at `position` in `group` the value `value`, whatever
    // its kind: checking what a row may take is for whoever asks. Returns
    // false when there is no such row.
    bool setValue(int group, int position, const QString& value);

signals:
    // Every row may have changed: a profile was loaded, or rows were set.
    void rowsReset();
    // The value of one row changed.
    void valueChanged(int group, int position);

private:
    // The index in m_rows of the row at `position` in `group`; -1 for none.
    qsizetype indexOf(int group, int position) const;

    QList<ParameterRow> m_rows;
};
