#pragma once

#include "client/ui/Popup.h"

namespace orvanel {

// The waiting popup shown during server requests: a spinner that turns while it is open.
class LoadPopup : public Popup {
public:
    engine::Node* load = nullptr;  // the spinner

    static void declare(engine::Fields<LoadPopup>& f) {
        f.inherit<Popup>();
        f.node("load", &LoadPopup::load);
        f.handler("closePopup", &LoadPopup::closePopup);
    }

    // A step per frame, not a rate: the spinner turns 5 degrees each frame.
    void update(float) override {
        if (load) load->rect().rotateZ(5.f);
    }
    void closePopup() { Close(); }
};

// A message with an OK button that closes it.
class ConfirmPopupScript : public Popup {
public:
    engine::Node* okButton = nullptr;  // bound to OnCloseButtonPressed in the layout

    static void declare(engine::Fields<ConfirmPopupScript>& f) {
        f.inherit<Popup>();
        f.node("okButton", &ConfirmPopupScript::okButton);
        f.handler("OnCloseButtonPressed", &ConfirmPopupScript::OnCloseButtonPressed);
    }

    void OnCloseButtonPressed() { Close(); }
};

}  // namespace orvanel
