#pragma once
#include "toolkit/html/DxHtmlElement.h"
