// The launcher's framework (its service slots) and the system-wide log.
#pragma once
#include <memory>
#include <string>
#include "IFramework.h"
#include "types.h"


// A colour stored as the bytes blue, green, red, alpha (the word 0xAARRGGBB).
struct PackedColor {
    unsigned char b, g, r, a;
    // Each component is clamped to 0..1, scaled by 255 and truncated.
    PackedColor(float red, float green, float blue, float alpha);
    uint32 word() const;
};

class ClientFramework : public IClientFramework {
public:
    ClientFramework() = default;
    ClientFramework(const ClientFramework&) = delete;
    ClientFramework& operator=(const ClientFramework&) = delete;
    // Releases the slots in the reverse of their order, the scene last, while the framework
    // can still log for the services that are going away.
    ~ClientFramework();

    std::shared_ptr<IFileSystem> GetFileSystem() override;
    std::shared_ptr<Manager<IResource>> GetResources() override;
    std::shared_ptr<ITimer> GetTimer() override;
    std::shared_ptr<IVariables> GetVariables() override;
    std::shared_ptr<IBucket> GetBucket() override;
    void SetFileSystem(std::shared_ptr<IFileSystem> value) override;
    void SetResources(std::shared_ptr<Manager<IResource>> value) override;
    void SetTimer(std::shared_ptr<ITimer> value) override;
    void SetVariables(std::shared_ptr<IVariables> value) override;
    void SetBucket(std::shared_ptr<IBucket> value) override;
    void Log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));

    std::shared_ptr<IClientScene> GetScene() override;
    std::shared_ptr<ISoundSystem> GetSoundSystem() override;
    std::shared_ptr<IWindow> GetWindow() override;
    std::shared_ptr<ILocalization> GetLocalization() override;
    std::shared_ptr<IRendererObjectManager> GetRendererObjectManager() override;
    void SetScene(std::shared_ptr<IClientScene> value) override;
    void SetSoundSystem(std::shared_ptr<ISoundSystem> value) override;
    void SetWindow(std::shared_ptr<IWindow> value) override;
    void SetLocalization(std::shared_ptr<ILocalization> value) override;
    void SetRendererObjectManager(std::shared_ptr<IRendererObjectManager> value) override;
    IClientScene* PeekScene() override { return scene_.get(); }
    IWindow* PeekWindow() override { return window_.get(); }

private:
    std::shared_ptr<IClientScene> scene_;
    std::shared_ptr<IFileSystem> file_system_;
    std::shared_ptr<ISoundSystem> sound_system_;
    std::shared_ptr<Manager<IResource>> resources_;
    std::shared_ptr<ITimer> timer_;
    std::shared_ptr<IWindow> window_;
    std::shared_ptr<IVariables> variables_;
    std::shared_ptr<IBucket> bucket_;
    std::shared_ptr<ILocalization> localization_;
    std::shared_ptr<IRendererObjectManager> renderer_objects_;
};

// "system.log", truncated and line-buffered so a crash keeps the last lines. False when it
// cannot be opened; the log then goes to standard output only.
bool OpenSystemLog(const std::string& path);
void CloseSystemLog();

// Sets the error mark of the launcher's flag word.
void MarkError();
