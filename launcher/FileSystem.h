// Game files from the search folders. Placeholder: stands until the real file system lands.
#pragma once
#include <memory>
#include "IFileSystem.h"
#include "IFramework.h"

std::shared_ptr<IFileSystem> CreateFileSystem(IClientFramework* registry);
