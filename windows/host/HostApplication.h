#pragma once

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <atomic>

// The host context passed to initialize(): a name, and no objects of its own to create. The
// wrapper's component and controller find each other directly inside one module, so no message
// objects are needed.
class HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    HostApplication() = default;
    virtual ~HostApplication() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

private:
    std::atomic<Steinberg::uint32> refCount { 1 };
};
