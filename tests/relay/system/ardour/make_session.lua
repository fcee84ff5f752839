-- Makes the session that the relay test opens in Ardour, headless: the Dummy
-- back end at 48000 Hz and 512 samples, one stereo track whose first
-- processor plays the ramp and whose second is the relay. The folder comes
-- from SV_SESSION_FOLDER; "session made" on the last line says it worked.
local folder = os.getenv ("SV_SESSION_FOLDER")
assert (folder, "SV_SESSION_FOLDER is not set")

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no Dummy back end")
backend:set_sample_rate (48000)
backend:set_buffer_size (512)

assert (create_session (folder, "relay", 48000), "the session could not be created")

local tracks = Session:new_audio_track (2, 2, nil, 1, "Track", ARDOUR.PresentationInfo.max_order,
                                        ARDOUR.TrackMode.Normal, true, true)
assert (tracks:size () == 1, "no track")
local track = tracks:front ()

local ramp = ARDOUR.LuaAPI.new_luaproc (Session, "SV Ramp")
assert (not ramp:isnil (), "the ramp script was not found")
local relay = ARDOUR.LuaAPI.new_plugin (Session, "Sonvella", ARDOUR.PluginType.VST3, "")
assert (not relay:isnil (), "the relay is not in the VST3 cache")

assert (track:add_processor_by_index (ramp, 0, nil, true) == 0, "the ramp was not added")
assert (track:add_processor_by_index (relay, 1, nil, true) == 0, "the relay was not added")

Session:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
