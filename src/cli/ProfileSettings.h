#pragma once

#include "core/profiles/OptionSynthesis.h"

#include <QList>
#include <QString>

class EditedProfile;

// Sets one row of the edited profile from a "ROW=VALUE" text as the user
// could in the window's grids: the row is found by its name without regard to
// letter case; a list row takes one of its captions (its letter case does
// not matter), and the "Video Size" row that offers "Custom Size" also
// takes a size as the size dialog would, exactly WIDTHxHEIGHT; a free row
// takes any text, which reaches the encoder as one argument; a fixed row
// takes nothing. Returns what is wrong, naming the rows or the choices there
// are, or an empty text when the row was set.
QString ApplySetting(EditedProfile& profile, const QString& setting);

// The profile's rows as --show-profile lists them: under each grid's name,
// every row with its value, what it takes and the arguments it adds to the
// encoder's command line (`contributions`, one per row in the same order),
// so that nothing a profile passes to the encoder stays hidden.
QString DescribeProfile(const QString& profileName, const QString& profileExt, const QList<ParameterRow>& rows,
                        const QList<ParameterContribution>& contributions);
