-- The demo's game reactions. The engine calls EventReceiver(type, a, b) for every event;
-- the game passes the player's name in with SetPlayerName and the fights' outcomes with
-- FightEnded. Slots are those of examples/demo/Assets.h.

KeyDown, MouseDown = 1, 3
WindowClicked, WindowTextChanged = 11, 12
SoundStarted, MusicStarted, MusicFinished = 21, 31, 32
VideoStarted, VideoStopped = 41, 42

KeyEscape = 1
SoundClick, SoundPickup, SoundFall = 2, 3, 4
WindowNameEdit, WindowLanButton, WindowQuitButton = 2, 6, 7

player_name = ""
clicks = 0
heard = {}

function EventReceiver(type, a, b)
  if type == KeyDown and a == KeyEscape then
    CLogManager.Log("script: Escape pressed, quitting")
    CRoot.Quit()
  elseif type == WindowClicked then
    clicks = clicks + 1
    CSoundSystem.PlaySound(SoundClick, false)
    CLogManager.Log("script: window " .. a .. " clicked")
    if a == WindowQuitButton then
      CLogManager.Log("script: Quit button, quitting")
      CRoot.Quit()
    end
  elseif type == WindowTextChanged and a == WindowNameEdit then
    CLogManager.Log("script: the name box changed")
  elseif type == SoundStarted then
    -- Each sound slot is noted once, so that the log shows which effects were heard.
    if not heard[a] then
      heard[a] = true
      CLogManager.Log("script: sound " .. a .. " started")
    end
  elseif type == MusicStarted then
    CLogManager.Log("script: music " .. a .. " started")
  elseif type == MusicFinished then
    CLogManager.Log("script: music " .. a .. " finished")
  elseif type == VideoStarted then
    CLogManager.Log("script: intro started")
  elseif type == VideoStopped then
    CLogManager.Log("script: intro stopped")
  end
end

-- Called by the game whenever the name box holds a new name.
function SetPlayerName(name)
  player_name = name
  CLogManager.Log("script: player name is " .. name)
end

-- Called by the game when a unit falls: who won and who fell.
function FightEnded(winner, loser)
  CLogManager.Log("script: " .. winner .. " defeated " .. loser)
  CSoundSystem.PlaySound(SoundFall, false)
end

-- Called by the game when the hero picks an object up.
function PickedUp(what)
  CLogManager.Log("script: picked up the " .. what)
  CSoundSystem.PlaySound(SoundPickup, false)
end

-- Called by the game when another player of the LAN game told us its name.
function PlayerMet(name)
  CLogManager.Log("script: met the player " .. name)
end
