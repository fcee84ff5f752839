ardour {
	["type"]    = "dsp",
	name        = "SV Ramp",
	category    = "Utility",
	license     = "MIT",
	author      = "Sonvella",
	description = [[While the transport rolls, plays timeline sample n as (n mod 2^24 + 1) / 2^24 on the left channel and its negation on the right: every value is exact in single precision and names its own position. Silence while stopped.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_run (ins, outs, n_samples)
	local left = outs[1]:array ()
	local right = outs[2]:array ()

	if not Session:transport_rolling () then
		for i = 1, n_samples do
			left[i] = 0
			right[i] = 0
		end
		return
	end

	local first = Session:transport_sample ()

	for i = 1, n_samples do
		local value = ((first + i - 1) % 16777216 + 1) / 16777216
		left[i] = value
		right[i] = -value
	end
end
