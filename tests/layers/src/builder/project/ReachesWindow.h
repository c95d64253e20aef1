#pragma once
#include "builder/project/ProjectModel.h"
#include "builder/window/BuilderWindow.h"
