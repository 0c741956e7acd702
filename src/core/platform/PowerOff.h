#pragma once

// Asks the system to switch the computer off, one implementation per
// system; returns at once, and a refusal is not reported.
void RequestPowerOff();
