// DovraneUISupportLayer/Sources/GDUSIconBundle.h - the layer's images under ":/DUSIcons".
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSICONBUNDLE_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSICONBUNDLE_H

/// The four images of the layer's widgets ("Images/ColorButtonLetter.png",
/// "Images/ColorButtonArrow.png", "Images/proj_lock.png", "Images/proj_unlock.png" under the
/// prefix "/DUSIcons") are registered with Qt's resources when the module is loaded and
/// unregistered when it is unloaded. These calls do the same explicitly; each registration needs
/// its own unregistration.
namespace GDUSIconBundle {

/// Returns 1.
int Register();
/// Returns 1.
int Unregister();

} // namespace GDUSIconBundle

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSICONBUNDLE_H
