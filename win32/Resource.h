// Identifiers shared by the resource script and the code.
#pragma once

#define IDI_MAINICON 1
#define IDI_LOCKEDICON 2
