// Sound effects and music. Placeholder: stands until the real sound system lands.
#pragma once
#include <memory>
#include "IFramework.h"
#include "ISoundSystem.h"

std::shared_ptr<ISoundSystem> CreateSoundSystem(IClientFramework* registry);
