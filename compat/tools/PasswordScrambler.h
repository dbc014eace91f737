#pragma once
#include "tools/poster/PasswordScrambler.h"
