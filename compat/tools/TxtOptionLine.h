#pragma once
#include "tools/txt/TxtOptionLine.h"
