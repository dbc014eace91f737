#pragma once
#include "toolkit/html/DxHtmlParser.h"
