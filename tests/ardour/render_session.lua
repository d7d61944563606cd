-- Plays a stereo file through a track of a headless session three times and records what comes
-- out of the track's processors: with no plug-in (the harness alone), through the plug-in at its
-- defaults, and after one parameter change. Prints the plug-in's parameters as
-- "PARAMETER <index> <value> <name>".
--
-- Arguments: <session folder> <input file> <output folder> <plug-in name> <index> <value>
-- The input and the recordings (<output folder>/<pass>.raw) hold the two channels one after the
-- other as little-endian 32-bit floats. Last, the session exports the file's length through the
-- plug-in to <output folder>/export.wav (Ardour suspends and resumes the plug-in on its process
-- thread around an export), with the export preset that the home folder holds.
--
-- The track's processors: the player (it plays the file at transport positions 0..n-1), the
-- plug-in under test, the recorder (it keeps what reaches it at the same positions).

local session_dir, input_path, output_dir, plugin_name = arg[1], arg[2], arg[3], arg[4]
local change_index, change_value = tonumber (arg[5]), tonumber (arg[6])
local rate = 48000
local block = 256

local function wait_seconds (s)
	ARDOUR.LuaAPI.usleep (math.floor (s * 1000000))
end

-- Waits for a state of the transport that a request asked for; a bounded wait, an error after.
local function wait_for (what, condition)
	for _ = 1, 3000 do
		if condition () then
			return
		end
		wait_seconds (0.01)
	end
	error ("the transport did not " .. what)
end

local file = assert (io.open (input_path, "rb"))
local raw = file:read ("a")
file:close ()
local length = #raw // 8
assert (length > 0 and #raw % 8 == 0, "the input must hold two channels of floats")

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
AudioEngine:set_device_name ("Silence")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (block)
assert (AudioEngine:start (false) == 0, "the engine does not start")
local session = assert (create_session (session_dir, "render", rate), "no session")

local tracks = session:new_audio_track (2, 2, nil, 1, "through", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
local track = tracks:front ()
-- Only the player feeds the track: nothing from the engine's inputs.
track:input ():disconnect_all (nil)

local function shared_memory (processor)
	return processor:to_insert ():plugin (0):to_luaproc ():shmem ()
end

-- Each memory is filled before its processor goes live on the track.
local player = ARDOUR.LuaAPI.new_luaproc (session, "Roz File Player")
assert (not player:isnil (), "no player")
local play = shared_memory (player)
play:allocate (1 + 2 * length)
play:to_int (0):array ()[1] = length
local samples = play:to_float (1):array ()
for i = 1, 2 * length do
	samples[i] = string.unpack ("<f", raw, 4 * i - 3)
end

local recorder = ARDOUR.LuaAPI.new_luaproc (session, "Roz File Recorder")
assert (not recorder:isnil (), "no recorder")
local record = shared_memory (recorder)
record:allocate (2 + 2 * length)
record:clear ()
record:to_int (0):array ()[1] = length

assert (track:add_processor_by_index (player, 0, nil, true) == 0, "player not added")
assert (track:add_processor_by_index (recorder, 1, nil, true) == 0, "recorder not added")

local function render (name)
	-- A processor that has just been added is not yet in the running graph.
	wait_seconds (1.0)
	record:to_int (0):array ()[2] = 0

	session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	wait_for ("locate to the start", function ()
		return not session:transport_rolling () and session:transport_sample () == 0
	end)
	session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	wait_for ("play the file", function ()
		return session:transport_sample () >= length + 2 * block
	end)
	session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	wait_for ("stop", function () return not session:transport_rolling () end)

	local recorded = record:to_int (0):array ()[2]
	assert (recorded == 2 * length, name .. ": recorded " .. recorded .. " samples of " .. 2 * length)

	local values = record:to_float (2):array ()
	local out = assert (io.open (output_dir .. "/" .. name .. ".raw", "wb"))
	for i = 1, 2 * length do
		out:write (string.pack ("<f", values[i]))
	end
	out:close ()
	print ("RENDERED " .. name)
end

render ("dry")

local plugin = ARDOUR.LuaAPI.new_plugin (session, plugin_name, ARDOUR.PluginType.LXVST, "")
assert (not plugin:isnil (), "plug-in not found: " .. plugin_name)
assert (track:add_processor_by_index (plugin, 1, nil, true) == 0, "plug-in not added")
local instance = plugin:to_insert ():plugin (0)
print ("PARAMETERS " .. instance:parameter_count ())
for i = 0, instance:parameter_count () - 1 do
	print (string.format ("PARAMETER %d %.6f %s", i, ARDOUR.LuaAPI.get_processor_param (plugin, i),
		instance:parameter_label (i)))
end
print ("LATENCY " .. plugin:signal_latency ())
render ("plugin")

assert (ARDOUR.LuaAPI.set_processor_param (plugin, change_index, change_value), "parameter not set")
print ("CHANGED " .. change_index .. " " .. ARDOUR.LuaAPI.get_processor_param (plugin, change_index))
render ("changed")

local export = session:simple_export ()
export:set_range (0, length)
assert (export:set_preset ("8d5d2a6c-61a4-4a4c-9d3b-4a0b1f2c3e4d"), "export preset missing")
export:set_folder (output_dir)
assert (export:run_export (), "export failed")
print ("EXPORTED")

close_session ()
print ("DONE")
