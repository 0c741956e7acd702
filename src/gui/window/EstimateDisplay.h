#pragma once

class BatchDriver;
class BatchPanel;
class EditedProfile;
class Preferences;
class TaskListBinding;

// Shows the estimates `driver` gives in the list's estimate column, and
// their total as the tip of the batch panel's total bar and of the column's
// header. The column comes into view when the profile's "Quality" turns to
// "Target" (whose estimates are measured on samples of each file) and
// goes when it turns to anything else; between those changes the header's
// menu shows or hides it as the user likes.
// Before Start the estimates that need no sample are shown at once and kept
// up to date as tasks come and go and the profile or the settings change,
// at most once a tenth of a second however many changes came; those of a
// constant quality or a target as their samples measure them.
void ShowEstimates(BatchDriver& driver, EditedProfile& profile, TaskListBinding& binding, BatchPanel& panel,
                   const Preferences* preferences = nullptr);
