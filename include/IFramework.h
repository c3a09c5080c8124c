// The launcher's framework of services, handed to the engine by CreateClient.
#pragma once
#include <memory>
#include "Manager.h"

struct IFileSystem;
struct ITimer;
struct IVariables;
struct IBucket;
struct IClientScene;
struct ISoundSystem;
struct IWindow;
struct ILocalization;
struct IRendererObjectManager;

// Never deleted through the interface, hence no virtual destructor.
struct IFramework {
    virtual std::shared_ptr<IFileSystem> GetFileSystem() = 0;
    virtual std::shared_ptr<Manager<IResource>> GetResources() = 0;
    virtual std::shared_ptr<ITimer> GetTimer() = 0;
    virtual std::shared_ptr<IVariables> GetVariables() = 0;
    virtual std::shared_ptr<IBucket> GetBucket() = 0;
    virtual void SetFileSystem(std::shared_ptr<IFileSystem>) = 0;
    virtual void SetResources(std::shared_ptr<Manager<IResource>>) = 0;
    virtual void SetTimer(std::shared_ptr<ITimer>) = 0;
    virtual void SetVariables(std::shared_ptr<IVariables>) = 0;
    virtual void SetBucket(std::shared_ptr<IBucket>) = 0;
    virtual void Log(int level, const char* format, ...)
        __attribute__((format(printf, 3, 4))) = 0;

protected:
    ~IFramework() {}
};

struct IClientFramework : IFramework {
    virtual std::shared_ptr<IClientScene> GetScene() = 0;
    virtual std::shared_ptr<ISoundSystem> GetSoundSystem() = 0;
    virtual std::shared_ptr<IWindow> GetWindow() = 0;
    virtual std::shared_ptr<ILocalization> GetLocalization() = 0;
    virtual std::shared_ptr<IRendererObjectManager> GetRendererObjectManager() = 0;
    virtual void SetScene(std::shared_ptr<IClientScene>) = 0;
    virtual void SetSoundSystem(std::shared_ptr<ISoundSystem>) = 0;
    virtual void SetWindow(std::shared_ptr<IWindow>) = 0;
    virtual void SetLocalization(std::shared_ptr<ILocalization>) = 0;
    virtual void SetRendererObjectManager(std::shared_ptr<IRendererObjectManager>) = 0;

    // The scene and the window without a share of their ownership, for reads made per entity
    // per frame (each shared copy is two atomic steps). The framework holds both: the pointer
    // stays good until the next SetScene or SetWindow.
    virtual IClientScene* PeekScene() { return GetScene().get(); }
    virtual IWindow* PeekWindow() { return GetWindow().get(); }

protected:
    ~IClientFramework() {}
};
