/*
 * Steps through the frames of a GIF with a timer that is set anew for each frame, since each has
 * its own delay. LoadFrames fetches the frames on first need, from PlayGif or from painting, and
 * again when the background image changes. Every timer event moves m_nFrame on and asks for a
 * repaint, and PaintBkImage draws the frame it names.
 */
#include "uikit/gifanim.h"

#include "uikit/image.h"
#include "uikit/paintmanager.h"
#include "uikit/strutil.h"

namespace uikit {

CGifAnimUI::CGifAnimUI() = default;

CGifAnimUI::~CGifAnimUI() {
  // The manager holds the timer by this control's pointer, so it must go before the control does.
  if (m_pManager != nullptr) m_pManager->KillTimer(this, kFrameTimer);
}

LPCTSTR CGifAnimUI::GetClass() const { return u"GifAnimUI"; }

bool CGifAnimUI::LoadFrames() {
  if (m_sLoaded != m_sBkImage) {
    // Noted before loading, so a file that fails is not tried again at every paint, only when the
    // image name changes.
    m_sLoaded = m_sBkImage;
    m_frames = ImageCache::LoadGif(ParseImageDescription(m_sBkImage).file);
    m_nFrame = 0;
  }
  return m_frames != nullptr && !m_frames->frames.empty();
}

int CGifAnimUI::GetFrameCount() const { return m_frames ? static_cast<int>(m_frames->frames.size()) : 0; }

void CGifAnimUI::PlayGif() {
  if (m_bPlaying || !LoadFrames()) return;
  m_bPlaying = true;
  // A single-frame image counts as playing but needs no timer. After a pause the current frame
  // starts its full delay again.
  if (m_frames->frames.size() > 1 && m_pManager != nullptr) {
    m_pManager->SetTimer(this, kFrameTimer, static_cast<UINT>(m_frames->delaysMs[static_cast<size_t>(m_nFrame)]));
  }
}

void CGifAnimUI::PauseGif() {
  if (!m_bPlaying) return;
  m_bPlaying = false;
  if (m_pManager != nullptr) m_pManager->KillTimer(this, kFrameTimer);
}

void CGifAnimUI::StopGif() {
  PauseGif();
  if (m_nFrame != 0) {
    m_nFrame = 0;
    Invalidate();
  }
}

void CGifAnimUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const CDuiString n = ToLowerAscii(name);
  if (n == u"autoplay") {
    SetAutoPlay(ParseBool(value));
  } else if (n == u"autosize") {
    // Sizes come from the layout; accepted and ignored.
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CGifAnimUI::DoInit() {
  if (m_bAutoPlay) PlayGif();
}

void CGifAnimUI::OnDetach() {
  // PlayGif returns at once while this flag is set, so it must be cleared for DoInit to start the
  // animation in a later window.
  m_bPlaying = false;
  m_nFrame = 0;
}

void CGifAnimUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kFrameTimer) {
    if (!m_bPlaying || !m_frames || m_frames->frames.empty()) return;
    // Wraps round after the last frame: with 3 frames, index 2 is followed by (2 + 1) % 3 = 0.
    m_nFrame = (m_nFrame + 1) % static_cast<int>(m_frames->frames.size());
    if (m_pManager != nullptr) {
      m_pManager->SetTimer(this, kFrameTimer, static_cast<UINT>(m_frames->delaysMs[static_cast<size_t>(m_nFrame)]));
    }
    Invalidate();
    return;
  }
  CControlUI::DoEvent(event);
}

void CGifAnimUI::PaintBkImage(Painter& painter) {
  if (!LoadFrames()) return;
  size_t index = static_cast<size_t>(m_nFrame) < m_frames->frames.size() ? static_cast<size_t>(m_nFrame) : 0;
  DrawWholeImage(painter, *m_frames->frames[index], m_rcItem);
}

}  // namespace uikit
