#pragma once
// The scrambler moved to the toolkit, where the network settings use it too.
#include "toolkit/PasswordScrambler.h"
