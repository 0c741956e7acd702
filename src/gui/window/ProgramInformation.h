#pragma once

class TMainForm;

// Applies the program information record to the application and the main
// window: help file, application title, caption with the version, and the
// welcome label.
void SetUpProgramInformation(TMainForm& form);
