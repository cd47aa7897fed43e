#pragma once
// CGifAnimUI: plays the frames of a GIF ("bkimage") on a control timer. StopGif goes back to the
// first frame. "autoplay" (default true) starts playing when the control joins its window.

#include <memory>

#include "uikit/control.h"

namespace uikit {

struct GifFrames;

class CGifAnimUI : public CControlUI {
 public:
  CGifAnimUI();
  ~CGifAnimUI() override;
  LPCTSTR GetClass() const override;

  void PlayGif();
  void PauseGif();
  void StopGif();
  bool IsPlaying() const { return m_bPlaying; }
  int GetFrameIndex() const { return m_nFrame; }
  int GetFrameCount() const;
  bool IsAutoPlay() const { return m_bAutoPlay; }
  void SetAutoPlay(bool on = true) { m_bAutoPlay = on; }

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
  void DoInit() override;
  void DoEvent(TEventUI& event) override;
  void PaintBkImage(Painter& painter) override;
  void OnDetach() override;

 private:
  static constexpr UINT kFrameTimer = 0x4711;
  bool LoadFrames();
  std::shared_ptr<const GifFrames> m_frames;
  CDuiString m_sLoaded;
  int m_nFrame = 0;
  bool m_bPlaying = false;
  bool m_bAutoPlay = true;
};

}  // namespace uikit
