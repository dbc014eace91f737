#pragma once
#include "tools/txt/TxtTemplates.h"
