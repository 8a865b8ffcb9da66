#pragma once
// Service identifiers and access keys. The values come from the service settings
// file at build time (see CORVANE_SETTINGS); nothing here is a literal.
#include "keys_values.h"
