#pragma once
#include "toolkit/html/HtmlTree.h"
