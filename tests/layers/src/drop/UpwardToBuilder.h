#pragma once
#include "builder/project/ProjectModel.h"
