#pragma once
#include "toolkit/html/HtmlText.h"
