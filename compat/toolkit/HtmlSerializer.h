#pragma once
#include "toolkit/html/HtmlSerializer.h"
