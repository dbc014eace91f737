#pragma once
#include "toolkit/html/HtmlNesting.h"
