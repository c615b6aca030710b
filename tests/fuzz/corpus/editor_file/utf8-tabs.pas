{ Größe é中 }
	begin
		WriteLn('☃');
	end;
