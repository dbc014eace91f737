#pragma once
#include "tools/txt/TxtExport.h"
