#pragma once

#include <pluginterfaces/vst/ivsthostapplication.h>

// The host context passed to initialize(): a name, and no objects of its own to create. The
// wrapper's component and controller find each other directly inside one module, so no message
// objects are needed.
class HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    HostApplication() FUNKNOWN_CTOR
    virtual ~HostApplication() = default;

    // The SDK's own reference counting and interface lookup.
    DECLARE_FUNKNOWN_METHODS

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
};
